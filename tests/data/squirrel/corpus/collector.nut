//@ case: a table that holds itself is freed by collectgarbage, which counts it
local t = {}
t.me <- t
t = null
print(collectgarbage())
print(collectgarbage())
//@ output:
//| 1
//| 0

//@ case: a cycle through an array and a table frees both, with the function only the cycle held
local t = {}
local a = [t, function() { return 1 }]
t.a <- a
a = null
t = null
print(collectgarbage())
//@ output:
//| 3

//@ case: a cycle still referenced from a local is in use and stays whole
local keep = {}
keep.me <- keep
keep.inner <- [keep, "x"]
print(collectgarbage())
print(keep.me.inner[1])
keep.me = null
keep.inner = null
//@ output:
//| 0
//| x

//@ case: a cycle reachable from the root table stays until the root lets go of it
// Registers of a running function keep what they last held, so the cycle is made
// and dropped in functions of its own.
function makeRing() { ::ring <- {}; ::ring.next <- {back = ::ring} }
function dropRing() { delete ::ring }
makeRing()
print(collectgarbage())
dropRing()
print(collectgarbage())
//@ output:
//| 0
//| 2

//@ case: resurrectunreachable gives the garbage back instead of freeing it
function lose() { local t = {name = "lost"}; t.me <- t }
function printNames(objects) { foreach (object in objects) print(object.name) }
print(resurrectunreachable())
lose()
local found = resurrectunreachable()
print(typeof found)
printNames(found)
print(resurrectunreachable())
found = null
print(collectgarbage())
//@ output:
//| null
//| array
//| lost
//| null
//| 1

//@ case: a function that captured itself as a free variable is freed
function selfish() { local f = null; f = function() { return f } }
selfish()
print(collectgarbage())
//@ output:
//| 1

//@ case: a generator whose parameter holds the table that holds it
function holding(box) { while (true) yield box }
function makeHeld() { local box = {}; box.g <- holding(box); resume box.g }
makeHeld()
print(collectgarbage())
//@ output:
//| 2

//@ case: a suspended thread whose stack holds the table that holds it
function makeSuspended() {
    local box = {}
    box.t <- newthread(function(b) { suspend(b.len()) })
    box.len <- function() { return 7 }
    print(box.t.call(box))
}
makeSuspended()
print(collectgarbage())
//@ output:
//| 7
//| 4

//@ case: a thread's error handler and debug hook are part of it: a cycle through either is freed
function cycleThrough(setter) {
    local box = {}
    box.t <- newthread(function(b, set) { set(function(...) { return b }) })
    box.t.call(box, setter)
}
cycleThrough(seterrorhandler)
print(collectgarbage())
cycleThrough(setdebughook)
print(collectgarbage())
//@ output:
//| 4
//| 4

//@ case: a live function sharing a free variable of a garbage generator still reads its value
function counter() { local n = 0; ::peek <- function() { return n }; while (true) { n++; yield n } }
function startCounter() { local box = {}; box.me <- box; box.g <- counter(); resume box.g; resume box.g }
startCounter()
print(collectgarbage())
print(peek())
delete ::peek
print(collectgarbage())
//@ output:
//| 2
//| 2
//| 0

//@ case: an instance holding itself, and a class holding itself, are freed
class Node { next = null }
function makeNode() { local node = Node(); node.next = node }
makeNode()
print(collectgarbage())
function makeClass() { local C = class { me = null }; C.me = C }
makeClass()
print(collectgarbage() > 0)
//@ output:
//| 1
//| true

//@ case: collectgarbage takes no arguments
try collectgarbage(1) catch (e) print(e)
//@ output:
//| wrong number of parameters
