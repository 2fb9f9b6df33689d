//@ case: the script's own error handler replaces the host's report
seterrorhandler(function(e) { ::print("handled " + e) })
throw "x"
//@ output:
//| handled x
//@ fails

//@ case: the handler runs where the error was raised (level 1 is the handler), with the root table as this
function report(e) {
    local where = getstackinfos(2)
    local caller = getstackinfos(3)
    ::print(e + " in " + where.func + " line " + where.line + " with depth " + where.locals.depth)
    ::print("called from " + caller.func + " line " + caller.line + " " + (this == ::getroottable()))
}
seterrorhandler(report)
function fail(depth) {
    throw "deep"
}
fail(3)
//@ output:
//| deep in fail line 9 with depth 3
//| called from main line 11 true
//@ fails

//@ case: errors that scripts catch, or that leave a thread without propagating, are not reported
seterrorhandler(function(e) { ::print("reported " + e) })
try throw "caught" catch (e) {}
try [1].map(function(v) { throw "inside map" }) catch (e) print("map passes " + e)
local t = {}.setdelegate({ _get = function(k) { throw null } })
try t.missing catch (e) print(e)
local quiet = newthread(function() { suspend() })
quiet.call()
print(quiet.wakeupthrow("quiet", false))
local loud = newthread(function() { throw "in thread" })
try loud.call() catch (e) print("caller caught " + e)
//@ output:
//| map passes inside map
//| the index 'missing' does not exist
//| null
//| caller caught in thread

//@ case: pcall keeps the errors below it from the handler, though they still propagate
seterrorhandler(function(e) { ::print("reported " + e) })
local protected = function() { throw "protected" }
protected.pcall(null)
//@ output:
//@ fails

//@ case: pacall keeps the errors below it from the handler
seterrorhandler(function(e) { ::print("reported " + e) })
local protected = function(a) { throw "protected " + a }
protected.pacall([null, 1])
//@ output:
//@ fails

//@ case: a null thrown by _get means no such slot: the handler reports the missing index instead
seterrorhandler(function(e) { ::print("reported " + e) })
local t = {}.setdelegate({ _get = function(k) { throw null } })
t.missing
//@ output:
//| reported the index 'missing' does not exist
//@ fails

//@ case: a null thrown anywhere else is reported as it is
seterrorhandler(function(e) { ::print("reported " + e) })
throw null
//@ output:
//| reported null
//@ fails

//@ case: an error escaping a thread is reported once, by the thread's handler
seterrorhandler(function(e) { ::print("reported " + e) })
local inner = newthread(function() { throw "once" })
inner.call()
//@ output:
//| reported once
//@ fails

//@ case: an error raised inside the handler is ignored
seterrorhandler(function(e) { ::print("handler sees " + e); throw "from the handler" })
throw "original"
//@ output:
//| handler sees original
//@ fails

//@ case: the handler still runs after a stack overflow
seterrorhandler(function(e) { ::print("reported " + e + " in " + getstackinfos(2).func) })
function endless(n) { return 1 + endless(n + 1) }
endless(0)
//@ output:
//| reported stack overflow in endless
//@ fails

//@ case: a thread's error handler is its own, inherited from its creator
seterrorhandler(function(e) { ::print("creator's " + e) })
local child = newthread(function() {
    seterrorhandler(function(e) { ::print("child's " + e) })
    throw "in child"
})
try child.call() catch (e) print("caught " + e)
child.call()
//@ output:
//| caught in child
//| child's in child
//@ fails

//@ case: the handler still runs after a native stack overflow
seterrorhandler(function(e) { ::print("reported " + e) })
local t = {}.setdelegate({ _get = function(k) { return this[k] } })
t.x
//@ output:
//| reported native stack overflow
//@ fails
