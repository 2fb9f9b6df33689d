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
