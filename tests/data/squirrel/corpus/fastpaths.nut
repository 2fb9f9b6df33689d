//@ case: appending to a long string leaves every other holder of it unchanged
local s = "0123456789012345678901234567890123456789-long"
s += "a"
local copy = s
s += "b"
print(copy)
print(s)
local list = [s]
s += "c"
print(list[0].len() + " " + s.len())
//@ output:
//| 0123456789012345678901234567890123456789-longa
//| 0123456789012345678901234567890123456789-longab
//| 47 48

//@ case: a string appended to itself, and one built by appends used as a table key
local s = "x"
for (local i = 0; i < 6; i++) s += s
print(s.len())
local key = ""
for (local i = 0; i < 50; i++) key += "k"
local t = {}
t[key] <- 1
key += "!"
local probe = ""
for (local i = 0; i < 50; i++) probe = probe + "k"
print(t[probe] + " " + (key in t) + " " + (probe == key.slice(0, 50)))
//@ output:
//| 64
//| 1 false true

//@ case: a long string with a weak reference is not appended in place: the append makes a new string and the old one dies
local s = ""
for (local i = 0; i < 45; i++) s += "w"
local w = s.weakref()
s += "+"
print((w.ref() == null) + " " + s.len())
//@ output:
//| true 46

//@ case: integer arithmetic wraps, and the cases the fast path leaves still raise their errors
local big = 9223372036854775807
print(big + 1)
print(big * 2)
local i = big
i++
print(i)
print(-7 % 3 + " " + 7 % -3 + " " + 7 % 3)
try print(1 % 0) catch (e) print(e)
local smallest = -9223372036854775807 - 1
try print(smallest % -1) catch (e) print(e)
print(1 + 0.5)
//@ output:
//| -9223372036854775808
//| -2
//| -9223372036854775808
//| -1 1 1
//| division by zero
//| integer overflow
//| 1.5

//@ case: comparisons that jump, on integers, floats, NaN and mixed kinds
local n = 0
for (local x = 0; x < 5; x++) if (x >= 2 && x != 3) n++
local nan = 0.0 / 0.0
local count = 0
for (local x = 0; x < 3; x++) if (nan < x || nan >= x) count++
print(n + " " + count + " " + (1 < 2.5) + " " + (2 == 2.0))
//@ output:
//| 2 0 true true

//@ case: slots set and read directly and through delegation
local parent = {shared = 1}
local t = {own = 1}.setdelegate(parent)
t.own = 2
t.shared = 3
print(t.own + " " + parent.shared + " " + t.rawin("shared") + " " + t.shared)
local a = [1, 2, 3]
a[2] = 9
try a[3] = 1 catch (e) print(e)
try a[-1] = 1 catch (e) print(e)
try print(a[3]) catch (e) print(e)
print(a[2] + " " + a.len())
//@ output:
//| 2 3 false 3
//| the index '3' does not exist
//| the index '-1' does not exist
//| the index '3' does not exist
//| 9 3

//@ case: integer literals the instructions carry keep every operator's meaning, on every kind of left operand
local s = "n"
s += 1
print(s + 2)
try print("x" - 1) catch (e) print(e)
try print(null + 1) catch (e) print(e)
local f = 2.5
print((f < 3) + " " + (f * 2) + " " + (f - 1) + " " + (7 / 2) + " " + (7.0 / 2) + " " + (null == 0))
print((5 <=> 3) + " " + (3 <=> 5) + " " + (1 << 4) + " " + (-16 >> 2) + " " + (-16 >>> 60) + " " + (6 & 3) + " " + (6 | 1) + " " + (6 ^ 2))
local c = true
print((10 + (c ? 1 : 2)) + " " + (10 - (c ? 2 : 1)) + " " + (c ? 1 : 2) * 3)
const LIMIT = 3
local k = 0
while (k < LIMIT) k += 1
print(k + " " + (k == LIMIT) + " " + (-k) + " " + (k - -1) + " " + (2147483647 + 1) + " " + (k - 2147483648) + " " + (k * -2147483648))
local t = {v = 1}
t.v += 4
t.v -= 1
print(t.v + " " + (t.v++) + " " + (--t.v) + " " + t.v)
try compilestring("5 = 1") catch (e) print(e)
//@ output:
//| n12
//| cannot apply '-' to 'string' and 'integer'
//| cannot apply '+' to 'null' and 'integer'
//| true 5 1.5 3 3.5 false
//| 1 -1 16 -4 15 2 7 4
//| 11 8 3
//| 3 true -3 4 2147483648 -2147483645 -6442450944
//| 4 4 4 4
//| 'unnamedbuffer' (Ln:1 Col:3) : invalid assignment target

//@ case: members named in the code: reads, writes, new slots, deletes, updates, method calls and long names, directly and through delegates and classes
local t = {x = 1}
t.y <- 2
t.x += 10
t.y++
local longName = "member_with_a_name_long_enough_that_the_runtime_does_not_intern_it_at_all"
t[longName] <- 5
t.member_with_a_name_long_enough_that_the_runtime_does_not_intern_it_at_all += 1
print(t.x + " " + t.y + " " + t[longName] + " " + delete t.y + " " + ("y" in t))
try t.missing = 1 catch (e) print(e)
local proxy = {}.setdelegate({_get = function(k) { return "got " + k }, _set = function(k, v) { print("set " + k + " " + v) }})
print(proxy.anything)
proxy.other = 3
local methods = {n = 2, twice = function() { return n * 2 }}
print(methods.twice() + " " + "abc".len() + " " + [1, 2, 3].top())
class Base { v = 1; function get() { return v } }
class Derived extends Base { function get() { return base.get() + 10 } function set(x) { this.v = x } }
local d = Derived()
d.set(5)
print(d.get() + " " + d.v + " " + Derived.v)
//@ output:
//| 11 3 6 3 false
//| the index 'missing' does not exist
//| got anything
//| set other 3
//| 4 3 3
//| 15 5 1

//@ case: a loop tests its condition again after each iteration: continue, break, compound conditions and a condition with a function in it
local out = []
local i = 0
while (i < 10 && (i % 7 != 6 || out.len() < 100)) {
    i++
    if (i % 2) continue
    if (i == 8) break
    out.append(i)
}
for (local j = 0, k = 10; j < k ? (function(x) { return x < 20 })(j) : false; j += 3) {
    if (j == 3) continue
    out.append(-j)
}
local n = 0
for (;;) { if (++n > 3) break }
local w = 5
while (w) w--
print(out.reduce(@(a, b) a + "," + b) + " " + i + " " + n + " " + w)
//@ output:
//| 2,4,6,0,-6,-9 8 4 0

//@ case: names and method calls found in a table's own slots, on its delegate, in the root table or through a weak reference
::shared <- "root"
local parent = {inherited = 1, greet = function() { return "parent " + own }}
local t = {own = 1, weak = null, bump = function(k) { own += k; inherited += k; shared = "set from t"; return own }}
t.setdelegate(parent)
local target = {v = 5}
t.weak = target.weakref()
print(t.bump(2) + " " + t.own + " " + t.inherited + " " + parent.inherited + " " + ("inherited" in t) + " " + shared)
print(t.greet() + " " + t.len() + " " + (function() { return weak.v }).bindenv(t)())
local make = function() { return {m = function() { return this.len() }, x = 1} }
print(make().m() + " " + [1, 2].len())
try t.missing() catch (e) print(e)
//@ output:
//| 3 3 3 3 true set from t
//| parent 3 3 5
//| 2 2
//| the index 'missing' does not exist
