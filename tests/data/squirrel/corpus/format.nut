//@ case: the manual's example
print(format("%s %d 0x%02X\n", "this is a test :", 123, 10))
//@ output:
//| this is a test : 123 0x0A

//@ case: integer conversions with flags, width and precision
print(format("%d|%5d|%-5d|%05d|%+d|% d|%.3d", 42, 42, 42, 42, 42, 42, 7))
print(format("%i %u %o %x %X %#x %#o", -7, -1, 8, 255, 255, 255, 8))
print(format("%d %d", 9223372036854775807, -9223372036854775807 - 1))
//@ output:
//| 42|   42|42   |00042|+42| 42|007
//| -7 18446744073709551615 10 ff FF 0xff 010
//| 9223372036854775807 -9223372036854775808

//@ case: float conversions
print(format("%f %.2f %e %g %G %8.3f|%-8.1f|", 1.5, 3.14159, 12345.678, 0.0001, 1e20, -2.5, 0.25))
print(format("%F %E %.0f %#.0f", 2.5, 0.5, 2.5, 3.0))
//@ output:
//| 1.500000 3.14 1.234568e+04 0.0001 1E+20   -2.500|0.2     |
//| 2.500000 5.000000E-01 2 3.

//@ case: integers take floats truncated, floats take integers
print(format("%f %d %x %d", 2, 3.99, -1.5, -0.5))
//@ output:
//| 2.000000 3 ffffffffffffffff 0

//@ case: %s converts any value, precision cuts and width pads in UTF-16 units
print(format("[%s] [%5s] [%-5s] [%.2s] [%s] [%s] [%s] [%s]", "abc", "ab", "ab", "abcdef", 12, 1.5, null, true))
print(format("[%3s] [%.1s]", "é", "éa"))
//@ output:
//| [abc] [   ab] [ab   ] [ab] [12] [1.5] [null] [true]
//| [  é] [é]

//@ case: %c writes one UTF-16 unit; %% writes a percent sign
print(format("%c%c%3c|%-2c|", 65, 0x263A, 66.7, 67))
print(format("100%% %s", "ok"))
//@ output:
//| A☺  B|C |
//| 100% ok

//@ case: extra arguments are ignored, and a format without conversions is copied
print(format("%d", 1, 2, 3) + " " + format("plain") + " [" + format("") + "]")
//@ output:
//| 1 plain []

//@ case: width and precision take three digits at most
print(regexp("^ {998}1$").match(format("%999d", 1)))
print(regexp(@"^1\.0{999}$").match(format("%.999f", 1)))
print(regexp("^x {998}$").match(format("%-999s", "x")))
//@ output:
//| true
//| true
//| true

//@ case: a value of the wrong kind, missing values and bad conversions are errors
try format("%d", "x") catch (e) print("%d" + " -> " + e)
try format("%x", [1]) catch (e) print("%x" + " -> " + e)
try format("%f", "x") catch (e) print("%f" + " -> " + e)
try format("%e", null) catch (e) print("%e" + " -> " + e)
try format("%c", null) catch (e) print("%c" + " -> " + e)
try format("%d %d", 1) catch (e) print("%d %d" + " -> " + e)
try format("%1000d", 1) catch (e) print("%1000d" + " -> " + e)
try format("%.1000f", 1) catch (e) print("%.1000f" + " -> " + e)
try format("%*d", 1, 2) catch (e) print("%*d" + " -> " + e)
try format("%ld", 1) catch (e) print("%ld" + " -> " + e)
try format("%") catch (e) print("%" + " -> " + e)
try format("%q", 1) catch (e) print("%q" + " -> " + e)
try format("%5", 1) catch (e) print("%5" + " -> " + e)
try format("%c", 70000) catch (e) print("%c" + " -> " + e)
try format("%c", -1) catch (e) print("%c" + " -> " + e)
try format(1) catch (e) print(e)
try format() catch (e) print(e)
//@ output:
//| %d -> integer expected for the format '%d'
//| %x -> integer expected for the format '%x'
//| %f -> number expected for the format '%f'
//| %e -> number expected for the format '%e'
//| %c -> integer expected for the format '%c'
//| %d %d -> not enough parameters for the format
//| %1000d -> invalid format
//| %.1000f -> invalid format
//| %*d -> invalid format
//| %ld -> invalid format
//| % -> invalid format
//| %q -> invalid format
//| %5 -> invalid format
//| %c -> the character code is out of range
//| %c -> the character code is out of range
//| parameter 2 has an invalid type 'integer'; expected 'string'
//| wrong number of parameters

//@ case: printf prints what format gives and returns null
local r = printf("%s=%d\n", "x", 5)
print(r)
try printf("%d") catch (e) print(e)
//@ output:
//| x=5
//| null
//| not enough parameters for the format
//@ runtime only
