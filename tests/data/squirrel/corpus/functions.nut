//@ case: function statements create slots in the root table
function add(a, b) { return a + b }
print(add(2, 3) + " " + typeof ::add)
//@ output:
//| 5 function

//@ case: recursion through the root table
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }
print(fib(20))
//@ output:
//| 6765

//@ case: local functions are locals, not slots
local function square(n) { return n * n }
print(square(20) + " " + ("square" in this))
//@ output:
//| 400 false

//@ case: the number of arguments must match the parameters
function two(a, b) { return a }
try two(1) catch (e) print(e)
try two(1, 2, 3) catch (e) print(e)
print(two(1, 2))
//@ output:
//| wrong number of parameters
//| wrong number of parameters
//| 1

//@ case: extra arguments of a vararg function land in vargv
function va(a, ...) { local s = "" + a; foreach (v in vargv) s += v; return s }
print(va(1) + " " + va(1, 2, 3))
try va() catch (e) print(e)
//@ output:
//| 1 123
//| wrong number of parameters

//@ case: a function without return gives null
function nothing() {}
print(nothing())
//@ output:
//| null

//@ case: functions are values
local f = function(x) { return x * 2 }
local table = {twice = f, function thrice(x) { return x * 3 }}
print(f(2) + " " + table.twice(3) + " " + table.thrice(3))
//@ output:
//| 4 6 9

//@ case: methods see their table as this, and names are looked up in this first
name <- "root"
local t = {name = "table", function get() { return name }}
print(t.get() + " " + name)
//@ output:
//| table root

//@ case: assigning a name writes this when it has the slot, else the root
x <- 0
function setx() { x = 5 }
local t = {x = 1, setx = setx}
t.setx()
print(x + " " + t.x)
setx()
print(x)
//@ output:
//| 0 5
//| 5

//@ case: assigning a missing name is an error
function sety() { y = 1 }
try sety() catch (e) print(e)
//@ output:
//| the index 'y' does not exist

//@ case: calling a value that is not a function
local notFunction = 3
try notFunction() catch (e) print(e)
try missingFunction() catch (e) print(e)
//@ output:
//| cannot call a value of type 'integer'
//| the index 'missingFunction' does not exist

//@ case: function a::b puts the function into a table
tools <- {}
function tools::greet(who) { return "hi " + who }
print(tools.greet("there"))
//@ output:
//| hi there

//@ case: default parameters fill the missing trailing arguments, before vargv
function f(a, b = 10, ...) { foreach (v in vargv) a++; return a + b }
print(f(1) + " " + f(1, 2) + " " + f(1, 2, 3, 4))
function g(a, b = 1) { return a * b }
try g() catch (e) print(e)
try g(1, 2, 3) catch (e) print(e)
//@ output:
//| 11 3 5
//| wrong number of parameters
//| wrong number of parameters

//@ case: default values are computed in the enclosing scope when the function is made
local k = 1
local scaled = function(x = k * 10, y = "d") { return x + y }
k = 2
print(scaled() + " " + scaled(5) + " " + scaled(5, 6))
//@ output:
//| 10d 5d 11

//@ case: a closure keeps its free variable after the function that declared it returned
function counter() { local n = 0; return function() { return ++n } }
local c = counter()
c()
print(c() + " " + counter()())
//@ output:
//| 2 1

//@ case: closures of one variable share it, and see writes of the declaring function
function pair() {
    local v = 0
    local get = function() { return v }
    local set = function(x) { v = x }
    v = 3
    local before = get()
    set(7)
    return [before, v, get]
}
local p = pair()
print(p[0] + " " + p[1] + " " + p[2]())
//@ output:
//| 3 7 7

//@ case: the manual's free variables read locals of the enclosing scope
local x = 10, y = 20
local testy = "I'm testy"
function foo(a, b) {
    ::print(testy)
    return a + b + x + y
}
print(foo(1, 2))
//@ output:
//| I'm testy
//| 33

//@ case: free variables reach through functions in between
function outerFn() { local a = "deep"; return function() { return function() { a += "er"; return a } } }
local middle = outerFn()
print(middle()() + " " + middle()())
//@ output:
//| deeper deeperer

//@ case: locals of a loop body are fresh in each iteration, the for initialiser exists once
local fs = [null, null, null]
for (local i = 0; i < 3; i++) { local j = i; fs[i] = function() { return j } }
local gs = [null, null]
for (local i = 0; i < 2; i++) gs[i] = @() i
print(fs[0]() + " " + fs[1]() + " " + fs[2]() + " / " + gs[0]() + " " + gs[1]())
//@ output:
//| 0 1 2 / 2 2

//@ case: foreach keys and values are fresh in each iteration, also after continue and break
local hs = [null, null, null]
foreach (i, v in ["a", "b", "c"]) hs[i] = @() i + v
local ks = [null, null, null]
for (local i = 0; i < 3; i++) {
    local w = i * 10
    ks[i] = @() w
    if (i != 1) continue
    w = -1
}
local last = null
while (true) { local z = "kept"; last = @() z; break }
print(hs[0]() + hs[1]() + hs[2]() + " " + ks[0]() + " " + ks[1]() + " " + ks[2]() + " " + last())
//@ output:
//| 0a1b2c 0 -1 20 kept

//@ case: a local captured in a try block keeps its value after an error
local caught = null
try { local inTry = "before"; caught = @() inTry; throw "oops" } catch (e) { local other = e }
print(caught())
//@ output:
//| before

//@ case: local function f can call itself through its free variable
local function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }
print(fact(10) + " " + ("fact" in this))
fact = null // the closure refers to itself; this frees it without the cycle collector
//@ output:
//| 3628800 false

//@ case: lambdas are functions of one expression, with free variables and defaults
local add = @(a, b) a + b
local factor = 3
local times = @(v, w = 2) v * factor * w
print(add(2, 3) + " " + times(5) + " " + times(5, 1) + " " + typeof add)
//@ output:
//| 5 30 15 function

//@ case: a bound environment is this in every call, also when called from a table
local env = {v = "env"}
local bound = function[env]() { return v }
local holder = {v = "holder", bound = bound}
print(bound() + " " + holder.bound())
local function localBound[env](suffix) { return this.v + suffix }
function rootBound[env]() { return v }
print(localBound("!") + " " + rootBound())
//@ output:
//| env env
//| env! env

//@ case: a tail call replaces the frame, so deep tail recursion runs
function loopy(n) { if (n > 0) return loopy(n - 1); return "done" }
function sum(n, acc = 0) { if (n == 0) return acc; return sum(n - 1, acc + n) }
function isEven(n) { if (n == 0) return true; return isOdd(n - 1) }
function isOdd(n) { if (n == 0) return false; return isEven(n - 1) }
print(loopy(1000000) + " " + sum(100000) + " " + isEven(100001))
//@ output:
//| done 5000050000 false

//@ case: a return inside try keeps its frame, so its recursion still overflows
function guarded(n) { try { if (n > 0) return guarded(n - 1) } catch (e) { return e } return "end" }
print(guarded(10) + " " + guarded(200000))
//@ output:
//| end stack overflow

//@ case: a tail call with the wrong arity fails in the calling function
function wants(a) { return a }
function callsBadly() { return wants() }
try callsBadly() catch (e) print(e)
//@ output:
//| wrong number of parameters

//@ case: frames replaced by tail calls are missing from the stack levels
function first() { return second() }
function second() { throw "from second" }
first()
//@ output:
//| sqvm: from second.
//| Stack Dump:
//| [1]: function [second()] $SOURCE line [2]
//| [2]: function [main()] $SOURCE line [3]
//@ fails

//@ case: callee gives the running closure
function whoAmI() { return callee() }
print((whoAmI() == whoAmI) + " " + (callee() != whoAmI))
//@ output:
//| true true

//@ case: getstackinfos describes a level: 0 is itself, 1 the caller, past the end null
function described(a, b = 2) {
    local inside = a + b
    local infos = getstackinfos(1)
    local locals = infos.locals
    return infos.func + " " + infos.src + " " + infos.line + " " + locals.a + locals.b + locals.inside + " " +
        ("later" in locals) + " " + getstackinfos(0).func + " " + getstackinfos(0).line + " " + getstackinfos(2).func
    local later = 0
}
print(described(1))
print(getstackinfos(100) + " " + getstackinfos(-1))
//@ output:
//| described $SOURCE 3 123 false getstackinfos -1 main
//| null null

//@ case: the locals of getstackinfos include free variables and leave hidden ones out
local captured = "free"
function showLocals() {
    local seen = ""
    foreach (k, v in getstackinfos(1).locals) seen += k + "=" + v + " "
    return captured + " " + seen
}
print(showLocals())
//@ output:
//| free seen= captured=free 

//@ case: bindenv makes a copy bound to its environment
local envA = {name = "A"}
function getName() { return name }
local boundA = getName.bindenv(envA)
local holder = {name = "holder", boundA = boundA, getName = getName}
print(boundA() + " " + holder.boundA() + " " + holder.getName() + " " + (boundA != getName))
try getName.bindenv(3) catch (e) print(e)
//@ output:
//| A A holder true
//| the environment must be a table, a class or an instance

//@ case: an open free variable survives the stack growing under it
function grow(n) { return n == 0 ? 0 : 1 + grow(n - 1) }
local v = "before"
local get = @() v
print(grow(20000))
v = "after"
print(get())
//@ output:
//| 20000
//| after

//@ case: getinfos lists parameters without this, the default values and varargs
function h(a, b = 1, c = "two", ...) {}
local i = h.getinfos()
print(i.native + " " + i.name + " " + i.src + " " + i.parameters[0] + i.parameters[1] + i.parameters[2] +
    (3 in i.parameters) + " " + i.defparams[0] + i.defparams[1] + (2 in i.defparams) + " " + i.varargs)
local lambda = (@(x) x).getinfos()
print(lambda.name + " " + lambda.parameters[0] + " " + (0 in lambda.defparams) + " " + lambda.varargs)
local n = newthread.getinfos()
print(n.native + " " + n.name + " " + n.paramscheck + " " + (0 in n.typecheck))
//@ output:
//| false h $SOURCE abcfalse 1twofalse 1
//| null x false 0
//| true newthread 2 false

//@ case: a function kept in the root table still sees the script's locals after the script ended
local secret = 42
function reveal() { return secret++ }
//@ output:

//@ case: the free variable lives on in the function of the previous script
print(reveal() + " " + reveal())
//@ output:
//| 42 43

//@ case: continue from a nested block closes the locals of the iteration
local fs = [null, null, null]
for (local i = 0; i < 3; i++) { if (i >= 0) { local q = i * 2; fs[i] = @() q; continue } }
print(fs[0]() + " " + fs[1]() + " " + fs[2]())
local n = 0
do { local d = n; fs[n] = @() d; n++; continue } while (n < 3)
print(fs[0]() + " " + fs[1]() + " " + fs[2]())
//@ output:
//| 0 2 4
//| 0 1 2

//@ case: rawcall passes the this it is given
function addK(a, b = 0) { return k + a + b }
print(rawcall(addK, {k = 1}, 2) + " " + rawcall(addK, {k = 10}, 2, 3))
local obj = {k = 100, function viaRaw() { return rawcall(addK, this, 1) }}
print(obj.viaRaw())
//@ output:
//| 3 15
//| 101
