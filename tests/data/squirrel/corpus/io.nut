//@ case: the standard streams are files at their start, with nothing to read
foreach (stream in [stdout, stderr, stdin])
    print(typeof stream + " " + stream.len() + " " + stream.tell() + " " + stream.eos() + " " + stream.flush())
//@ output:
//| file 0 0 true true
//| file 0 0 true true
//| file 0 0 true true

//@ case: nothing opens files: no file constructor, dofile, loadfile or writeclosuretofile
foreach (name in ["file", "dofile", "loadfile", "writeclosuretofile"]) {
    try print(this[name]) catch (e) print(e)
}
//@ output:
//| the index 'file' does not exist
//| the index 'dofile' does not exist
//| the index 'loadfile' does not exist
//| the index 'writeclosuretofile' does not exist

//@ case: bytes written to stdout and stderr go out a line at a time, decoded as UTF-8
foreach (unit in [0x68, 0x69, 0x0A, 0xC3, 0xA9, 0x74, 0xC3]) stdout.writen(unit, 'b')
print("between")
stdout.writen(0xA9, 'b')
stdout.writen(0x0A21, 's')
stderr.writen(0x6B6F, 'w')
print(stderr.tell() + " " + stderr.len())
stderr.writen(10, 'c')
//@ output:
//| hi
//| between
//| été!
//| 0 0
//| [error] ok

//@ case: flush passes what is buffered without waiting for the line feed
local text = blob()
foreach (unit in [0x61, 0x62]) text.writen(unit, 'b')
stdout.writeblob(text)
print("before the flush")
print(stdout.flush())
stderr.writeblob(text)
stderr.flush()
stderr.flush()
//@ output:
//| before the flush
//| ab
//| true
//| [error] ab

//@ case: the standard streams cannot seek or resize, and stdin gives nothing
foreach (stream in [stdout, stdin]) {
    try stream.seek(0) catch (e) print(e)
    try stream.resize(0) catch (e) print(e)
}
try stdin.readn('b') catch (e) print(e)
try stdin.readblob(1) catch (e) print(e)
try stdout.readn('i') catch (e) print(e)
try stdin.writen(1, 'b') catch (e) print(e)
try stdout.writen(1, 'x') catch (e) print(e)
//@ output:
//| the stream cannot seek
//| the stream cannot resize
//| the stream cannot seek
//| the stream cannot resize
//| not enough data in the stream
//| not enough data in the stream
//| not enough data in the stream
//| the stream cannot be written
//| invalid number type

//@ case: a blob written to stdout, and stdin at its end
local b = blob(); foreach (c in "hi\n") b.writen(c, 'b'); stdout.writeblob(b)
print(stdin.eos() + " " + typeof stdout)
//@ output:
//| hi
//| true file

//@ case: stream methods need a stream as this, and a blob's own methods a blob
class holder {
    method = null
}
local h = holder()
h.method = stdout.writen
try h.method(1, 'b') catch (e) print(e)
h.method = blob().swap2
try h.method() catch (e) print(e)
//@ output:
//| the object is not a stream
//| the object is not a blob

//@ case: close flushes, and a closed stream refuses every use
stdout.writen(0x78, 'b')
stdin.close()
stdout.close()
foreach (name in ["eos", "len", "tell", "flush", "close"]) {
    try stdout[name]() catch (e) print(name + ": " + e)
}
try stdout.writen(1, 'b') catch (e) print(e)
try stdin.readn('b') catch (e) print(e)
print(typeof stdout)
//@ output:
//| x
//| eos: the file is closed
//| len: the file is closed
//| tell: the file is closed
//| flush: the file is closed
//| close: the file is closed
//| the file is closed
//| the file is closed
//| file
