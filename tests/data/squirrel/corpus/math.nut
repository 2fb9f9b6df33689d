//@ case: the constants
print(PI + " " + typeof PI + " " + RAND_MAX + " " + typeof RAND_MAX)
//@ output:
//| 3.14159 float 32767 integer

//@ case: abs gives an integer, the others floats
print(abs(-3.7) + " " + fabs(-3) + " " + floor(2.5) + " " + ceil(2.1) + " " + sqrt(16) + " " + pow(2, 10))
print(typeof abs(-3.7) + " " + typeof fabs(-3) + " " + typeof floor(2) + " " + typeof ceil(2) + " " + typeof sqrt(4))
print(abs(5) + " " + abs(-9223372036854775807 - 1) + " " + floor(-2.5) + " " + ceil(-2.5))
//@ output:
//| 3 3 2 3 4 1024
//| integer float float float float
//| 5 -9223372036854775808 -3 -2

//@ case: trigonometry, logarithms and exponentials
print(sin(0) + " " + cos(0) + " " + tan(0) + " " + asin(1) * 2 + " " + acos(1) + " " + atan(1) * 4)
print(atan2(1, 1) * 4 + " " + atan2(1, 0) * 2 + " " + exp(0) + " " + log(1) + " " + log10(1000) + " " + exp(1))
print(sqrt(-1) + " " + log(0) + " " + pow(0, -1))
//@ output:
//| 0 1 0 3.14159 0 3.14159
//| 3.14159 3.14159 1 0 3 2.71828
//| nan -inf inf

//@ case: rand repeats its sequence after srand and stays in range
srand(1)
print(rand() + " " + rand() + " " + rand() + " " + rand() + " " + rand())
srand(1)
print(rand())
srand(12345)
local inRange = true
for (local i = 0; i < 1000; i++) { local r = rand(); if (r < 0 || r > RAND_MAX) inRange = false }
print(inRange)
//@ output:
//| 16838 5758 10113 17515 31051
//| 16838
//| true

//@ case: the arguments must be numbers
try sqrt("4") catch (e) print(e)
try pow(2) catch (e) print(e)
try rand(1) catch (e) print(e)
try abs(null) catch (e) print(e)
//@ output:
//| parameter 2 has an invalid type 'string'; expected 'integer|float'
//| wrong number of parameters
//| wrong number of parameters
//| parameter 2 has an invalid type 'null'; expected 'integer|float'
