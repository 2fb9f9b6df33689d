//@ case: && and || yield an operand
print((null || "x") + " " + (0 && "y") + " " + (1 && "y") + " " + (false || 0))
//@ output:
//| x 0 y 0

//@ case: && and || evaluate the right side only when needed
calls <- 0
function touch(v) { calls++; return v }
local r = touch(false) && touch(true)
r = touch(true) || touch(false)
print(calls)
//@ output:
//| 2

//@ case: ! and the three-way comparison
print(!0 + " " + !1 + " " + !null + " " + (3 <=> 5) + " " + (5 <=> 5) + " " + ("b" <=> "a"))
//@ output:
//| true false true -1 0 1

//@ case: shifts use the low 6 bits of the count, >>> is unsigned
print(1 << 65); print(-16 >> 2); print(-16 >>> 60); print(5 & 3); print(5 | 3); print(5 ^ 3); print(~5)
//@ output:
//| 2
//| -4
//| 15
//| 1
//| 7
//| 6
//| -6

//@ case: + with a string concatenates from left to right
print("a" + 1 + 2); print(1 + 2 + "a"); print("n:" + null + true + 1.5)
//@ output:
//| a12
//| 3a
//| n:nulltrue1.5

//@ case: equality across integer and float, never across other kinds
print(1 == 1.0); print(null == false); print("ab" == "a" + "b"); print(0 != false)
//@ output:
//| true
//| false
//| true
//| true

//@ case: relational operators on numbers and strings
print((1 < 2) + " " + (2.5 >= 3) + " " + ("abc" < "abd") + " " + (-1 <= -1.0))
//@ output:
//| true false true true

//@ case: compound assignment and increments on locals, slots and globals
local a = [1]; a[0] += 5; a[0]++; print(a[0])
local t = {n = 10}; t.n -= 3; t.n *= 2; ++t.n; print(t.n)
g <- 7; g /= 2; g %= 2; print(g)
local i = 5; local j = i++; local k = --i; print(i + " " + j + " " + k)
//@ output:
//| 7
//| 15
//| 1
//| 5 5 5

//@ case: the comma operator yields its right side
local b = (1, 2); print(b)
local x; local y = (x = 1, x + 2); print(y)
//@ output:
//| 2
//| 3

//@ case: the ternary operator and assignment are right-associative
local p, q
p = q = 4
print(p + q)
print(p > 3 ? "big" : p > 1 ? "mid" : "small")
print(0 ? "t" : null ? "n" : "f")
//@ output:
//| 8
//| big
//| f

//@ case: precedence of the arithmetic, bitwise and comparison levels
print(1 + 2 * 3 - 4 / 2); print(1 + 2 << 1); print(1 | 2 ^ 3 & 4); print(1 < 2 == true)
//@ output:
//| 5
//| 6
//| 3
//| true

//@ case: cannot apply arithmetic to other kinds
try print(1 + {}) catch (e) print(e)
try print(null - 1) catch (e) print(e)
try print(-"s") catch (e) print(e)
try print(1.5 | 1) catch (e) print(e)
try print("a" < 1) catch (e) print(e)
//@ output:
//| cannot apply '+' to 'integer' and 'table'
//| cannot apply '-' to 'null' and 'integer'
//| cannot apply 'negate' to 'string'
//| bitwise operations need integers, not 'float' and 'integer'
//| cannot compare 'string' with 'integer'

//@ case: in tests tables and array indexes
local s = {a = 1}; local arr = [5]
print(("a" in s) + " " + ("b" in s) + " " + (0 in arr) + " " + (1 in arr))
//@ output:
//| true false true false
