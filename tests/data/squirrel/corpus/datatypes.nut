//@ case: typeof names every basic type
print(typeof 1 + " " + typeof 1.0 + " " + typeof "s" + " " + typeof null + " " + typeof true)
print(typeof {} + " " + typeof [] + " " + typeof print + " " + typeof function() {})
//@ output:
//| integer float string null bool
//| table array function function

//@ case: floats are 32-bit and print with 6 significant digits
print(0.1 + 0.2); print(16777216.0 + 1.0); print(1.0); print(1e20); print(-2.5e-3)
//@ output:
//| 0.3
//| 1.67772e+07
//| 1
//| 1e+20
//| -0.0025

//@ case: integer division truncates, mixed operands give floats
print(1/2 + " " + 1.0/2 + " " + -7/2 + " " + -7%2 + " " + 7%-2)
print(typeof (1 + 1.0) + " " + 5 % 3.0)
//@ output:
//| 0 0.5 -3 -1 1
//| float 2

//@ case: float division by zero follows IEEE
print(1.0 / 0); print(-1 / 0.0); print(0.0 / 0.0 != 0.0 / 0.0)
//@ output:
//| inf
//| -inf
//| true

//@ case: null, false, 0 and 0.0 are false, everything else true
foreach (v in [null, false, 0, 0.0, -0.0, 1, -1, 0.5, "", "0", [], {}])
    print(v ? "T" : "F")
//@ output:
//| F
//| F
//| F
//| F
//| F
//| T
//| T
//| T
//| T
//| T
//| T
//| T

//@ case: integers wrap around in + - * and unary minus
local max = 9223372036854775807
print(max + 1); print(-(-max - 1)); print(max * 2); print(-max - 2)
//@ output:
//| -9223372036854775808
//| -9223372036854775808
//| -2
//| 9223372036854775807
