//@ case: line events: each new line once, each pass of a loop written on one line, none once removed
function hook(event, source, line, name) { ::print(event.tochar() + " " + line + " " + name) }
setdebughook(hook)
local total = 0
for (local i = 0; i < 2; i++)
    total += i
for (local j = 0; j < 2; j++) total += j
print(total)
setdebughook(null)
print("off")
//@ output:
//| l 3 main
//| l 4 main
//| l 5 main
//| l 4 main
//| l 5 main
//| l 4 main
//| l 6 main
//| l 6 main
//| l 7 main
//| 2
//| l 8 main
//| off

//@ case: call and return events give the source, the line and the function's name (null without one)
function hook(event, source, line, name) {
    if (event != 'l')
        ::print(event.tochar() + " " + source + " " + line + " " + name + " at " + ::getstackinfos(2).line)
}
function add(a, b) {
    local sum = a + b
    return sum
}
local anonymous = function() {
    return add(1, 2)
}
setdebughook(hook)
print(add(3, 4))
print([1].map(function(v) { return v + 1 })[0])
print(anonymous())
setdebughook(null)
//@ output:
//| c $SOURCE 6 add at 6
//| r $SOURCE 7 add at 7
//| 7
//| c $SOURCE 14 null at 14
//| r $SOURCE 14 null at 14
//| 2
//| c $SOURCE 10 null at 10
//| c $SOURCE 6 add at 6
//| r $SOURCE 7 add at 7
//| r $SOURCE 10 null at 10
//| 3

//@ case: a frame an error leaves gives no return event; the catching function goes on
function hook(event, source, line, name) { ::print(event.tochar() + " " + line + " " + name) }
function fail() {
    throw "failed"
}
setdebughook(hook)
try fail() catch (e) print(e)
setdebughook(null)
//@ output:
//| l 6 main
//| c 3 fail
//| l 3 fail
//| failed
//| l 7 main

//@ case: the hook is off while it runs, and may remove itself
function note(line) {
    return "line " + line
}
local told = 0
setdebughook(function(event, source, line, name) {
    ::print(note(line))
    if (++told == 2)
        ::setdebughook(null)
})
local a = 1
local b = 2
local c = 3
print(told)
//@ output:
//| line 10
//| line 11
//| 2

//@ case: errors raised in the hook are ignored and never reported; the script goes on
seterrorhandler(function(e) { ::print("reported " + e) })
local told = 0
setdebughook(function(event, source, line, name) {
    told++
    throw "in the hook"
})
local a = 1
setdebughook(null)
seterrorhandler(null)
print(told + " " + a)
//@ output:
//| 2 1

//@ case: a new thread inherits its creator's hook; each thread sets its own
setdebughook(function(event, source, line, name) { ::print("main " + event.tochar() + " " + line) })
local worker = newthread(function() {
    local x = 1
    setdebughook(function(event, source, line, name) { ::print("worker " + event.tochar() + " " + line) })
    x = suspend(x)
    return x
})
setdebughook(null)
worker.call()
print("woken")
worker.wakeup(2)
//@ output:
//| main l 2
//| main l 7
//| main l 8
//| main c 3
//| main l 3
//| main l 4
//| worker l 5
//| woken
//| worker l 6
//| worker r 6

//@ case: the hook must be a function or null
try setdebughook(1) catch (e) print(e)
try setdebughook() catch (e) print(e)
//@ output:
//| parameter 2 has an invalid type 'integer'; expected 'null|function'
//| wrong number of parameters

//@ case: a resumed generator's frame gives a call event, a yield a return event; tail calls are seen as calls
function hook(event, source, line, name) {
    if (event != 'l')
        ::print(event.tochar() + " " + line + " " + name)
}
function numbers() {
    yield 1
    yield 2
}
function count(n) {
    if (n == 0)
        return "done"
    return count(n - 1)
}
setdebughook(hook)
local g = numbers()
print(resume g)
foreach (v in g)
    print(v)
print(count(1))
setdebughook(null)
//@ output:
//| c 6 numbers
//| r 6 numbers
//| 1
//| c 7 numbers
//| r 7 numbers
//| 2
//| c 8 numbers
//| r 8 numbers
//| c 10 count
//| c 10 count
//| r 11 count
//| r 12 count
//| done
