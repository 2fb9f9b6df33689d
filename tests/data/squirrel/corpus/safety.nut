//@ case: INT64_MIN / -1 and % -1 are errors, other x % -1 is 0
local m = -9223372036854775807 - 1
try print(m / -1) catch (e) print(e)
try print(m % -1) catch (e) print(e)
print(7 % -1)
print(m / 1)
//@ output:
//| integer overflow
//| integer overflow
//| 0
//| -9223372036854775808

//@ case: integer division and modulo by zero
try print(1 / 0) catch (e) print(e)
try print(1 % 0) catch (e) print(e)
local zero = 0
try zero /= zero catch (e) print(e)
//@ output:
//| division by zero
//| division by zero
//| division by zero

//@ case: deep recursion is a catchable error and the stack is usable afterwards
function deep(n) { return n == 0 ? 0 : 1 + deep(n - 1) }
try deep(100000000) catch (e) print(e)
print(deep(1000))
//@ output:
//| stack overflow
//| 1000

//@ case: runaway allocation is out of memory
local t = {}, i = 0
try { while (true) { t[i] <- i; i++ } } catch (e) print(e)
t = null
try { local s = "x"; while (true) s += s } catch (e) print(e)
//@ output:
//| out of memory
//| out of memory

//@ case: an uncaught error reports its message and the stack levels
function inner() { local t = {}; return t.missing }
function outer() { local v = inner(); return v }
outer()
//@ output:
//| sqvm: the index 'missing' does not exist.
//| Stack Dump:
//| [1]: function [inner()] $SOURCE line [1]
//| [2]: function [outer()] $SOURCE line [2]
//| [3]: function [main()] $SOURCE line [3]
//@ fails

//@ case: an uncaught thrown value
throw 42
//@ output:
//| sqvm: 42.
//| Stack Dump:
//| [1]: function [main()] $SOURCE line [1]
//@ fails

//@ case: an error in a native function shows it as a level
array(-1)
//@ output:
//| sqvm: the size cannot be negative.
//| Stack Dump:
//| [1]: function [array()] unknown_source_file line [-1]
//| [2]: function [main()] $SOURCE line [1]
//@ fails

//@ case: malformed source is a compile error with its position
local x = ;
//@ output:
//| sqvm: '$SOURCE' (Ln:1 Col:11) : expression expected.
//@ fails
