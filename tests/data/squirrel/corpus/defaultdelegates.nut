//@ case: integer, float and bool conversions
print(7.tofloat() + " " + typeof 7.tofloat() + " " + 7.tostring() + " " + typeof 7.tostring())
print(3.9.tointeger() + " " + (-3.9).tointeger() + " " + 2.5.tofloat() + " " + 1.0.tostring())
print(true.tofloat() + " " + false.tointeger() + " " + true.tostring() + " " + typeof true.tofloat())
print(5.weakref() + " " + 1.5.weakref() + " " + true.weakref())
print(1e30.tointeger() + " " + (-1e30).tointeger())
//@ output:
//| 7 float 7 string
//| 3 -3 2.5 1
//| 1 0 true float
//| 5 1.5 true
//| 9223372036854775807 -9223372036854775808

//@ case: tochar gives one unit, or a surrogate pair above 0xFFFF
print(65.tochar() + 66.9.tochar() + " " + 0x1F600.tochar().len() + " " + 0x10FFFF.tochar()[1])
try (-1).tochar() catch (e) print(e)
try 0x110000.tochar() catch (e) print(e)
//@ output:
//| AB 2 57343
//| the character code is out of range
//| the character code is out of range

//@ case: string length, slices and searches
local s = "squirrel"
print(s.len() + " " + s.slice(1, 3) + " " + s.slice(-3) + " " + s.slice(2, -2) + " [" + s.slice(8) + "]")
try s.slice(5, 2) catch (e) print(e)
try s.slice(0, 9) catch (e) print(e)
try s.slice(-9) catch (e) print(e)
print(s.find("r") + " " + s.find("r", 5) + " " + s.find("x") + " " + s.find("", 8) + " " + s.find("s", 9))
try s.find("s", -1) catch (e) print(e)
print(s.tostring() == s)
//@ output:
//| 8 qu rel uirr []
//| slice out of range
//| slice out of range
//| slice out of range
//| 4 5 null 8 null
//| invalid start index
//| true

//@ case: case changes touch ASCII letters only
print("Hello, World 1!".toupper() + " " + "ÀBC".tolower() + " " + "àbc".toupper())
//@ output:
//| HELLO, WORLD 1! Àbc àBC

//@ case: strict conversions of strings to integers
print("42".tointeger() + " " + "  -17".tointeger() + " " + "+5".tointeger())
print("ff".tointeger(16) + " " + "0x1F".tointeger(16) + " " + "-0X10".tointeger(16) + " " + "zz".tointeger(36) + " " + "101".tointeger(2))
print("9223372036854775807".tointeger() + " " + "-9223372036854775808".tointeger())
foreach (text in ["", " ", "12x", "1 ", "0x10", "9223372036854775808", "-9223372036854775809", "2", "--1"])
    try print(text.tointeger(text == "2" ? 2 : 10)) catch (e) print("[" + text + "] " + e)
try "1".tointeger(1) catch (e) print(e)
try "1".tointeger(37) catch (e) print(e)
//@ output:
//| 42 -17 5
//| 255 31 -16 1295 5
//| 9223372036854775807 -9223372036854775808
//| [] cannot convert the string to an integer
//| [ ] cannot convert the string to an integer
//| [12x] cannot convert the string to an integer
//| [1 ] cannot convert the string to an integer
//| [0x10] cannot convert the string to an integer
//| [9223372036854775808] cannot convert the string to an integer
//| [-9223372036854775809] cannot convert the string to an integer
//| [2] cannot convert the string to an integer
//| [--1] cannot convert the string to an integer
//| cannot convert the string to an integer
//| cannot convert the string to an integer

//@ case: strict conversions of strings to floats
print("1.5".tofloat() * 2 + " " + " -2.5e2".tofloat() + " " + ".5".tofloat() + " " + "5.".tofloat() + " " + "+1E-2".tofloat())
print(typeof "3".tofloat())
foreach (text in ["", ".", "e5", "1e", "1.5x", "inf", "nan", "1e99"])
    try print("1".tofloat() + text.tofloat()) catch (e) print("[" + text + "] " + e)
//@ output:
//| 3 -250 0.5 5 0.01
//| float
//| [] cannot convert the string to a float
//| [.] cannot convert the string to a float
//| [e5] cannot convert the string to a float
//| [1e] cannot convert the string to a float
//| [1.5x] cannot convert the string to a float
//| [inf] cannot convert the string to a float
//| [nan] cannot convert the string to a float
//| [1e99] cannot convert the string to a float

//@ case: a method called with a this of another kind is refused by its type check
local len = "abc".len
print(len.call("hello"))
try len.call([1, 2]) catch (e) print(e)
try [].push.call({}, 1) catch (e) print(e)
try 1.tofloat(2) catch (e) print(e)
//@ output:
//| 5
//| parameter 1 has an invalid type 'array'; expected 'string'
//| parameter 1 has an invalid type 'table'; expected 'array'
//| wrong number of parameters

//@ case: missing methods and values without a delegate
try "x".nosuch() catch (e) print(e)
try null.len() catch (e) print(e)
local t = {len = function() { return "own" }}
print(t.len() + " " + {a = 1}.len())
print([1, 2].len() + " " + ("len" in {}))
try [1, 2][2] catch (e) print(e)
//@ output:
//| the index 'nosuch' does not exist
//| the index 'len' does not exist
//| own 1
//| 2 false
//| the index '2' does not exist

//@ case: raw table access skips delegation
local t = {a = 1}
print(t.rawget("a") + " " + t.rawin("a") + " " + t.rawin("b"))
try t.rawget("b") catch (e) print(e)
print(t.rawset("b", 2) == t)
print(t.b + " " + t.rawdelete("b") + " " + t.rawdelete("b") + " " + t.len())
try t.rawset(null, 1) catch (e) print(e)
//@ output:
//| 1 true false
//| the index 'b' does not exist
//| true
//| 2 2 null 1
//| null cannot be used as a key

//@ case: table keys, values, filter and clear keep insertion order
local t = {}
t.z <- 1; t.a <- 2; t[10] <- 3; t.m <- 4
local keys = t.keys(), values = t.values()
print(keys.len() + " " + keys[0] + keys[1] + keys[2] + keys[3] + " " + values[0] + values[1] + values[2] + values[3])
local even = t.filter(function(k, v) { return v % 2 == 0 })
foreach (k, v in even) print(k + "=" + v)
print(typeof t.tostring() + " " + (t.clear() == t) + " " + t.len() + " " + t.keys().len())
t.again <- 1
print(t.len())
//@ output:
//| 4 za10m 1234
//| a=2
//| m=4
//| string true 0 0
//| 1

//@ case: a table filter that removes the slots it visits
shrinking <- {a = 1, b = 2, c = 3}
local kept = shrinking.filter(function(k, v) { delete shrinking[k]; return true })
print(kept.len() + " " + shrinking.len())
//@ output:
//| 3 0

//@ case: arrays grow and shrink
local a = [1, 2]
print(a.append(3).push(4).len() + " " + a.top() + " " + a.pop() + " " + a.len())
print(a.extend([5, 6]).len() + " " + a[4] + " " + a.extend(a).len())
local b = [1, 2, 3]
print(b.insert(0, "a").insert(4, "z").insert(2, "m").len() + " " + b[0] + b[1] + b[2] + b[3] + b[4] + b[5])
print(b.remove(0) + " " + b.remove(4) + " " + b.len() + " " + b[0] + b[1] + b[2] + b[3])
try b.insert(5, 0) catch (e) print(e)
try b.insert(-1, 0) catch (e) print(e)
try b.remove(4) catch (e) print(e)
print(b.resize(6, "f").len() + " " + b[5] + " " + b.resize(2).len() + " " + b.resize(3)[2])
try b.resize(-1) catch (e) print(e)
print(b.clear().len())
try b.pop() catch (e) print(e)
try b.top() catch (e) print(e)
//@ output:
//| 4 4 4 3
//| 5 6 10
//| 6 a1m23z
//| a z 4 1m23
//| index out of range
//| index out of range
//| index out of range
//| 6 f 2 null
//| the size cannot be negative
//| 0
//| the array is empty
//| the array is empty

//@ case: reverse, slice, find and tostring of arrays
local a = [1, 2, 3, 4, 5]
a.reverse()
print(a[0] + "" + a[1] + a[2] + a[3] + a[4] + " " + [].reverse().len() + " " + [7].reverse()[0])
local s = a.slice(1, -1)
print(s.len() + " " + s[0] + s[1] + s[2] + " " + a.slice(-2)[0] + " " + a.slice(5).len())
try a.slice(3, 1) catch (e) print(e)
print(a.find(3) + " " + a.find("3") + " " + [1, 2.0].find(2) + " " + a.find(9))
print(typeof a.tostring() + " " + (a.tostring().slice(0, 9) == "(array : "))
//@ output:
//| 54321 0 7
//| 3 432 2 0
//| slice out of range
//| 2 null 1 null
//| string true

//@ case: map and apply pass as many arguments as the function takes
local a = [1, 2, 3]
local doubled = a.map(function(v) { return v * 2 })
print(doubled.len() + " " + doubled[0] + doubled[1] + doubled[2] + " " + a[0])
local described = a.map(function(v, i, arr) { return v + "@" + i + "/" + arr.len() })
print(described[2])
local withIndex = a.map(function(v, i) { return i })
print(withIndex[2])
local all = a.map(function(...) { return vargv.len() })
print(all[0])
print(a.apply(function(v) { return v * 10 }) == a)
print(a[0] + " " + a[1] + " " + a[2])
try a.map(function(v, i, arr, extra) { return 0 }) catch (e) print(e)
print(["a", 1].map(type)[1])
//@ output:
//| 3 246 1
//| 3@2/3
//| 2
//| 3
//| true
//| 10 20 30
//| wrong number of parameters
//| integer

//@ case: reduce and filter
print([1, 2, 3, 4].reduce(function(p, c) { return p + c }) + " " + [1, 2, 3].reduce(function(p, c) { return p + c }, 10))
print([].reduce(function(p, c) { return p + c }) + " " + [5].reduce(function(p, c) { return p + c }) + " " + [].reduce(function(p, c) { return p + c }, 7))
local evens = [1, 2, 3, 4, 5, 6].filter(function(i, v) { return v % 2 == 0 })
print(evens.len() + " " + evens[0] + evens[1] + evens[2])
print([10, 20, 30].filter(function(i, v) { return i != 1 }).reduce(function(p, c) { return p + c }))
//@ output:
//| 10 16
//| null 5 7
//| 3 246
//| 40

//@ case: errors in callbacks propagate through the array methods
try [1, 2].map(function(v) { throw "stop at " + v }) catch (e) print(e)
try [1].filter(function(i, v) { return v.nothing }) catch (e) print(e)
try [1, 2].reduce(function(p, c) { return p + {} }) catch (e) print(e)
//@ output:
//| stop at 1
//| the index 'nothing' does not exist
//| cannot apply '+' to 'integer' and 'table'

//@ case: sort without a comparator orders numbers and strings
local a = [3, 1.5, -2, 10, 0]
a.sort()
print(a[0] + " " + a[1] + " " + a[2] + " " + a[3] + " " + a[4])
local w = ["pear", "apple", "fig"]
print(w.sort() == w)
print(w[0] + " " + w[1] + " " + w[2])
try [1, "a"].sort() catch (e) print(e)
//@ output:
//| -2 0 1.5 3 10
//| true
//| apple fig pear
//| cannot compare 'string' with 'integer'

//@ case: sort with a comparator is stable
local people = [{n = "a", age = 30}, {n = "b", age = 20}, {n = "c", age = 30}, {n = "d", age = 20}, {n = "e", age = 25}]
people.sort(function(x, y) { return x.age <=> y.age })
local order = ""
foreach (p in people) order += p.n
print(order)
people.sort(function(x, y) { if (x.age < y.age) return 1; if (x.age > y.age) return -1; return 0 })
order = ""
foreach (p in people) order += p.n
print(order)
local f = [3, 1, 2]
f.sort(function(x, y) { return (x - y) * 0.5 })
print(f[0] + "" + f[1] + f[2])
//@ output:
//| bdeac
//| acebd
//| 123

//@ case: bad comparators cannot break the sort
cleared <- [3, 1, 2, 5, 4]
cleared.sort(function(x, y) { return 1 })
print(cleared.len())
try cleared.sort(function(x, y) { return "less" }) catch (e) print(e)
try cleared.sort(function(x, y) { cleared.clear(); return 0 }) catch (e) print(e)
local b = [2, 1]
try b.sort(function(x, y) { throw "no" }) catch (e) print(e)
print(b[0] + "" + b[1])
changed <- [2, 1, 3]
changed.sort(function(x, y) { changed[0] = 99; return x <=> y })
print(changed[0] + "" + changed[1] + changed[2])
//@ output:
//| 5
//| the comparison function must return an integer
//| the array was modified during sorting
//| no
//| 21
//| 123

//@ case: call, pcall, acall and pacall with an explicit this
function describe(a, b) { return this.name + ":" + a + b }
local env = {name = "env"}
print(describe.call(env, 1, 2) + " " + describe.pcall(env, 3, 4))
print(describe.acall([env, 5, 6]) + " " + describe.pacall([env, 7, 8]))
try describe.acall([]) catch (e) print(e)
try describe.call(env, 1) catch (e) print(e)
try describe.pcall({}, 1, 2) catch (e) print(e)
print(print.call(null, "native with null this") == null)
print(typeof describe.tostring() + " " + (describe.tostring().slice(0, 12) == "(function : "))
//@ output:
//| env:12 env:34
//| env:56 env:78
//| wrong number of parameters
//| wrong number of parameters
//| the index 'name' does not exist
//| native with null this
//| true
//| string true

//@ case: script recursion through native methods ends in a catchable error
function recurse(v) { return [v].map(recurse) }
try recurse(1) catch (e) print(e)
function sortInside(x, y) { [2, 1].sort(sortInside); return 0 }
try [2, 1].sort(sortInside) catch (e) print(e)
print([3, 2, 1].map(function(v) { return v * 2 })[0])
//@ output:
//| native stack overflow
//| native stack overflow
//| 6

//@ case: call passes its arguments on while the calls deepen and the stack grows
function addOne(a, b) { return a + b }
function deepCall(n) { local r = addOne.call(null, n, 1); if (n > 0) r += deepCall(n - 1); return r }
print(deepCall(3000))
//@ output:
//| 4504501

//@ case: a name inside a method reads this first, its default delegate included, then the root table
function keys() { return "global keys" }
function lookups() { return typeof len + " " + keys().len() }
local t = {lookups = lookups, len = "own slot"}
print(t.lookups())
print(lookups.call("abc"))
//@ output:
//| string 2
//| function 11

//@ case: tostring of generators and threads
function twice() { yield 1; yield 2 }
local generator = twice()
local thread = newthread(twice)
print(generator.tostring().slice(0, 15) + " " + thread.tostring().slice(0, 12))
print((generator.tostring() == "" + generator) + " " + (thread.tostring() == "" + thread))
//@ output:
//| (generator : 0x (thread : 0x
//| true true

//@ case: a function looks up its globals in its own root table, which setroot changes and which it holds weakly
rootmark <- "main"
local other = {rootmark = "other"}
function readmark() { return rootmark + " " + ::rootmark }
print(readmark() + " " + (readmark.getroot() == getroottable()))
readmark.setroot(other)
print(readmark() + " " + (readmark.getroot() == other))
local old = setroottable(other)
local made = compilestring("return ::rootmark")
function later() { return ::rootmark }
setroottable(old)
print(made() + " " + later() + " " + readmark())
local temporary = {rootmark = "temporary"}
readmark.setroot(temporary)
print(readmark())
temporary = null
print(readmark() + " " + (readmark.getroot() == getroottable()))
try readmark.setroot(1) catch (e) print(e)
print(print.getroot() == getroottable())
//@ output:
//| main main true
//| main other true
//| other other main other
//| main temporary
//| main main true
//| the root must be a table
//| true
