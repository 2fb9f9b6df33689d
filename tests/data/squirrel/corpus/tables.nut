//@ case: = needs an existing slot, <- creates one
local t = {}
try t.x = 1 catch (e) print(e)
t.x <- 1; t.x = 2; print(t.x)
//@ output:
//| the index 'x' does not exist
//| 2

//@ case: delete gives the removed value
local t = {a = 1, b = 2}
print(delete t.a); print("a" in t)
try delete t.a catch (e) print(e)
//@ output:
//| 1
//| false
//| the index 'a' does not exist

//@ case: constructors with every kind of slot
local x = {"id": 1, "tags": ["a"], [2 + 3] = "five", plain = true}
print(x.id + x.tags[0] + x[5] + x.plain)
//@ output:
//| 1afivetrue

//@ case: 1 and 1.0 are different keys
local t = {[1] = "i", [1.0] = "f"}
print(t[1] + t[1.0])
//@ output:
//| if

//@ case: null and NaN cannot be keys
try { local t = {}; t[null] <- 1 } catch (e) print(e)
try { local t = {}; t[0.0 / 0.0] <- 1 } catch (e) print(e)
//@ output:
//| null cannot be used as a key
//| NaN cannot be used as a key

//@ case: arrays index from 0 and refuse other indexes
local a = [1, 2, 3]
a[1] = 20
print(a[0] + a[1] + a[2])
try a[3] catch (e) print(e)
try a[-1] = 0 catch (e) print(e)
try a.x <- 1 catch (e) print(e)
//@ output:
//| 24
//| the index '3' does not exist
//| the index '-1' does not exist
//| the index 'x' does not exist

//@ case: strings index to code units and cannot be changed
local s = "AB"
print(s[1])
try s[0] = 1 catch (e) print(e)
try s[2] catch (e) print(e)
//@ output:
//| 66
//| cannot set a slot of a 'string'
//| the index '2' does not exist

//@ case: nested containers
local grid = [[1, 2], [3, 4]]
grid[1][0] += 10
local deep = {a = {b = {c = "deep"}}}
print(grid[1][0] + " " + deep.a.b.c)
deep.a.b.c = "changed"
print(deep["a"]["b"].c)
//@ output:
//| 13 deep
//| changed

//@ case: the root table through ::
::rootValue <- 5
local rootValue = 1
print(rootValue + ::rootValue)
//@ output:
//| 6

//@ case: other kinds have no slots
try (5).x <- 1 catch (e) print(e)
try delete [1][0] catch (e) print(e)
try print(1 in 2) catch (e) print(e)
//@ output:
//| cannot set a slot of a 'integer'
//| cannot delete from a 'array'
//| cannot test membership in a 'integer'

//@ case: :: reads, writes, creates and calls root slots past locals and this
::counter <- 1
local counter = 100
::counter = ::counter + 1
::bump <- function(by) { ::counter += by; return ::counter }
local holder = {counter = -1, run = function() { return ::bump(10) + " " + this.counter }}
print(holder.run() + " " + counter)
//@ output:
//| 12 -1 100

//@ case: clone copies tables and arrays shallowly and returns other values as they are
local inner = [1]
local original = {a = 1, list = inner}
local copy = clone original
copy.a = 2
copy.b <- 3
print(original.a + " " + copy.a + " " + ("b" in original) + " " + (copy.list == inner))
local numbers = [1, [2]]
local numbersCopy = clone numbers
numbersCopy[0] = 10
numbersCopy[1][0] = 20
print(numbers[0] + " " + numbers[1][0] + " " + numbersCopy[0])
print(clone 5 + " " + clone "text" + " " + clone null + " " + (clone print == print))
//@ output:
//| 1 2 false true
//| 1 20 10
//| 5 text null true
