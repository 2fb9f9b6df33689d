//@ case: a blob has a size, a position and its own type name
local b = blob(4)
print(typeof b + " " + b.len() + " " + b.tell() + " " + b.eos() + " " + b[3])
local e = blob()
print(e.len() + " " + e.eos() + " " + e.flush())
//@ output:
//| blob 4 0 false 0
//| 0 true true

//@ case: writen and readn for every number type, little-endian
local b = blob()
b.writen(0x1122334455667788, 'l')
b.writen(-2, 'i')
b.writen(-3, 's')
b.writen(65535, 'w')
b.writen(-4, 'c')
b.writen(255, 'b')
b.writen(1.5, 'f')
b.writen(2.25, 'd')
print(b.len() + " " + b.tell() + " " + b.eos())
b.seek(0)
foreach (type in ['l', 'i', 's', 'w', 'c', 'b', 'f', 'd']) print(b.readn(type))
print(b.eos() + " " + b[0] + " " + b[7])
//@ output:
//| 30 30 true
//| 1234605616436508552
//| -2
//| -3
//| 65535
//| -4
//| 255
//| 1.5
//| 2.25
//| true 136 17

//@ case: writen stores the low bytes; floats are truncated for integer types and integers widened for float types
local b = blob()
b.writen(0x12345, 's')
b.writen(3.9, 'i')
b.writen(-1, 'w')
b.writen(3, 'f')
b.seek(0)
print(b.readn('w') + " " + b.readn('i') + " " + b.readn('w') + " " + b.readn('f'))
//@ output:
//| 9029 3 65535 3

//@ case: bytes by index; writes keep the low 8 bits; foreach visits every byte
local b = blob()
b.writen(0x00030201, 'i')
print(b[0] + " " + b[1] + " " + b[2] + " " + b[3])
b[3] = 0x1FF
foreach (i, v in b) print(i + ":" + v)
print(b._nexti(3) + " " + b._nexti(9223372036854775807))
//@ output:
//| 1 2 3 0
//| 0:1
//| 1:2
//| 2:3
//| 3:255
//| null null

//@ case: indexes out of range and keys that are no integers
local b = blob(2)
try print(b[2]) catch (e) print(e)
try print(b[-1]) catch (e) print(e)
try b[2] = 1 catch (e) print(e)
try print(b["x"]) catch (e) print(e)
try b[0] = "x" catch (e) print(e)
//@ output:
//| index out of range
//| index out of range
//| index out of range
//| the index 'x' does not exist
//| parameter 3 has an invalid type 'string'; expected 'integer|float'

//@ case: seek from the beginning, the current position and the end
local b = blob(10)
b.seek(4)
print(b.tell())
b.seek(-3, 'e')
print(b.tell())
b.seek(2, 'c')
print(b.tell() + " " + b.eos())
b.seek(-9, 'c')
print(b.tell())
foreach (args in [[-1, 'b'], [11, 'b'], [1, 'e'], [-11, 'e'], [-2, 'c']]) {
    try b.seek(args[0], args[1]) catch (e) print(e)
}
try b.seek(0, 'x') catch (e) print(e)
print(b.tell())
//@ output:
//| 4
//| 7
//| 9 false
//| 0
//| seek out of range
//| seek out of range
//| seek out of range
//| seek out of range
//| seek out of range
//| invalid seek origin
//| 0

//@ case: resize grows with zeros and shrinks, keeping the position inside
local b = blob()
b.writen(0x0102, 's')
b.resize(4)
print(b.len() + " " + b.tell() + " " + b[1] + " " + b[3])
b.seek(4)
b.resize(1)
print(b.len() + " " + b.tell() + " " + b[0])
try b.resize(-1) catch (e) print(e)
try blob(-1) catch (e) print(e)
//@ output:
//| 4 2 1 0
//| 1 1 2
//| the size cannot be negative
//| the size cannot be negative

//@ case: writing past the end grows the blob; reading past it is an error that moves nothing
local b = blob(2)
b.seek(1)
b.writen(7, 'i')
print(b.len() + " " + b.tell())
b.seek(3)
try b.readn('i') catch (e) print(e)
print(b.tell() + " " + b.readn('s'))
try b.readn('z') catch (e) print(e)
try b.writen(1, 'q') catch (e) print(e)
//@ output:
//| 5 5
//| not enough data in the stream
//| 3 0
//| invalid number type
//| invalid number type

//@ case: readblob reads up to n bytes; writeblob writes a whole blob
local b = blob()
foreach (v in [1, 2, 3, 4, 5]) b.writen(v, 'b')
b.seek(1)
local part = b.readblob(3)
print(typeof part + " " + part.len() + " " + part.tell() + " " + part[0] + part[1] + part[2] + " " + b.tell())
local rest = b.readblob(10)
print(rest.len() + " " + rest[0] + " " + b.eos())
try b.readblob(1) catch (e) print(e)
print(b.readblob(0).len())
try b.readblob(-1) catch (e) print(e)
part.seek(0, 'e')
part.writeblob(rest)
part.seek(0)
print(part.len() + " " + part.readn('b') + part.readn('b') + part.readn('b') + part.readn('b'))
//@ output:
//| blob 3 0 234 4
//| 1 5 true
//| not enough data in the stream
//| 0
//| the size cannot be negative
//| 4 2345

//@ case: writeblob of itself and of something that is no blob
local b = blob()
b.writen(0x0201, 's')
b.writeblob(b)
b.seek(0)
print(b.len() + " " + b.readn('i'))
try b.writeblob(1) catch (e) print(e)
class other {}
try b.writeblob(other()) catch (e) print(e)
//@ output:
//| 4 33620481
//| parameter 2 has an invalid type 'integer'; expected 'instance'
//| the value is not a blob

//@ case: swap2 and swap4 reverse each group and leave trailing bytes
local b = blob()
foreach (v in [1, 2, 3, 4, 5, 6, 7]) b.writen(v, 'b')
b.swap2()
local text = ""
foreach (v in b) text += v
b.swap2()
b.swap4()
text += " "
foreach (v in b) text += v
print(text)
//@ output:
//| 2143657 4321567

//@ case: clone copies the bytes and the position
local b = blob(3)
b.seek(2)
local c = clone b
c[0] = 9
print(b[0] + " " + c[0] + " " + c.len() + " " + c.tell())
//@ output:
//| 0 9 3 2

//@ case: a class derived from blob is a blob too
class myblob extends blob {
    function first() { return this[0] }
}
local m = myblob(2)
m[0] = 42
print(typeof m + " " + m.len() + " " + m.first() + " " + (m instanceof blob))
local piece = m.readblob(1)
print(typeof piece + " " + (piece instanceof myblob) + " " + (piece instanceof blob) + " " + piece[0])
class unready extends blob {
    constructor() {}
}
try unready().len() catch (e) print(e)
//@ output:
//| blob 2 42 true
//| blob false true 42
//| the object is not a stream

//@ case: the constructor and _cloned refuse what is not a blob
class holder {
    method = null
}
local h = holder()
h.method = blob().constructor
try h.method(1) catch (e) print(e)
h.method = blob()._cloned
try h.method(blob()) catch (e) print(e)
try blob()._cloned(h) catch (e) print(e)
//@ output:
//| the object is not a blob
//| the object is not a blob
//| the object is not a blob

//@ case: sizes beyond the memory limit are out of memory
try blob(1 << 40) catch (e) print(e)
local b = blob()
try b.resize(1 << 40) catch (e) print(e)
print(b.len())
//@ output:
//| out of memory
//| out of memory
//| 0

//@ case: casti2f, castf2i, swap2, swap4 and swapfloat
print(casti2f(0x3f800000) + " " + castf2i(1.0) + " " + castf2i(-2) + " " + castf2i(casti2f(-5)))
print(swap2(0x1234) + " " + swap2(0x80) + " " + swap2(0x7fff1234))
print(swap4(0x12345678) + " " + swap4(0x80) + " " + swap4(0x1122334455667788))
print(swapfloat(swapfloat(1.5)) + " " + castf2i(swapfloat(1.0)))
try casti2f(1.5) catch (e) print(e)
//@ output:
//| 1 1065353216 -1073741824 -5
//| 13330 -32768 13330
//| 2018915346 -2147483648 -2005440939
//| 1.5 32831
//| parameter 2 has an invalid type 'float'; expected 'integer'

//@ case: the first examples: number types, bytes, casts and the size check
local b = blob(4); b.writen(0x01020304, 'i'); b.seek(0); print(b.readn('b') + " " + b.len())
b = blob(); b.writen(-2, 's'); b.seek(0); print(b.readn('w') + " " + b[0] + " " + b[1])
print(castf2i(1.0) + " " + casti2f(0x40000000) + " " + swap2(0x0102) + " " + swap4(0x01020304))
print(typeof blob(1)); try blob(-1) catch (e) print(e)
//@ output:
//| 4 4
//| 65534 254 255
//| 1065353216 2 513 67305985
//| blob
//| the size cannot be negative
