//@ case: print and error convert their argument like tostring
print(1); print(2.5); print(null); print(true); print("text")
error("to the error output")
print("one trailing line feed is dropped\n")
print(typeof print("x"))
//@ output:
//| 1
//| 2.5
//| null
//| true
//| text
//| [error] to the error output
//| one trailing line feed is dropped
//| x
//| null

//@ case: print takes exactly one value
try print() catch (e) print(e)
try print(1, 2) catch (e) print(e)
//@ output:
//| wrong number of parameters
//| wrong number of parameters

//@ case: assert throws its message or "assertion failed" for falsy values
assert(1); assert("x"); assert(true, "unused")
try assert(0, "zero") catch (e) print(e)
try assert(false) catch (e) print(e)
try assert(null) catch (e) print(e)
try assert(0.0, {code = 7}) catch (e) print(e.code)
//@ output:
//| zero
//| assertion failed
//| assertion failed
//| 7

//@ case: type gives the raw type name
print(type(1) + " " + type(1.0) + " " + type("s") + " " + type(null) + " " + type(true) + " " + type({}) + " " + type([]) + " " + type(print) + " " + type(type))
//@ output:
//| integer float string null bool table array function function

//@ case: array makes filled arrays of a checked size
local a = array(3), b = array(2, "x"), c = array(2.9, 0)
print(a.len() + " " + a[0] + " " + b[0] + b[1] + " " + c.len() + " " + array(0).len())
try array(-1) catch (e) print(e)
try array("3") catch (e) print(e)
try array(1000000000) catch (e) print(e)
//@ output:
//| 3 null xx 2 0
//| the size cannot be negative
//| parameter 2 has an invalid type 'string'; expected 'integer|float'
//| out of memory

//@ case: the version and size constants
print(_version_ + " " + _versionnumber_ + " " + _charsize_ + " " + _intsize_ + " " + _floatsize_)
//@ output:
//| Squirrel 3.2 320 2 8 4

//@ case: the root table can be read and replaced
marker <- "old"
local old = getroottable()
print(old == this)
local fresh = {marker = "fresh"}
print((setroottable(fresh) == old) + " " + ::marker)
setroottable(old)
print(::marker + " " + (getroottable() == old))
try setroottable(1) catch (e) print(e)
//@ output:
//| true
//| true fresh
//| old true
//| the root must be a table

//@ case: the constant table feeds later compilations
getconsttable()["Z"] <- 3
print(compilestring("return Z")())
local saved = setconsttable({Z = "replaced"})
print(compilestring("return Z")())
print(setconsttable(saved).Z + " " + compilestring("return Z")())
try setconsttable(null) catch (e) print(e)
//@ output:
//| 3
//| replaced
//| replaced 3
//| the constant table must be a table

//@ case: compilestring returns the main function or throws the positioned error
local f = compilestring("local sum = 0; foreach (v in vargv) sum += v; return sum")
print(typeof f + " " + f(1, 2, 3))
print(compilestring("return this.n").call({n = "with this"}))
try compilestring("local x = ;") catch (e) print(e)
try compilestring("\n  return )", "named.nut") catch (e) print(e)
try compilestring(1) catch (e) print(e)
//@ output:
//| function 6
//| with this
//| 'unnamedbuffer' (Ln:1 Col:11) : expression expected
//| 'named.nut' (Ln:2 Col:10) : expression expected
//| parameter 2 has an invalid type 'integer'; expected 'string'

//@ case: an error in compiled code shows its own source name
compilestring("local t = {}\nreturn t.nothing", "inner.nut")()
//@ output:
//| sqvm: the index 'nothing' does not exist.
//| Stack Dump:
//| [1]: function [main()] inner.nut line [2]
//| [2]: function [main()] $SOURCE line [1]
//@ fails

//@ case: seterrorhandler takes a function or null; enabledebuginfo and dummy accept anything
print(seterrorhandler(function(e) {}) + " " + seterrorhandler(null) + " " + enabledebuginfo(true) + " " + dummy(1, 2))
try seterrorhandler(1) catch (e) print(e)
//@ output:
//| null null null null
//| parameter 2 has an invalid type 'integer'; expected 'null|function'
