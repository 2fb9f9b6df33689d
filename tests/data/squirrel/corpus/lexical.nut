//@ case: hexadecimal, octal and character literals are integers
print(0x1F + 010 + 'a')
//@ output:
//| 136

//@ case: verbatim strings keep backslashes and line feeds, "" is a quote
print(@"a\nb" + "|" + @"say ""hi""")
print(@"two
lines" == "two\nlines")
//@ output:
//| a\nb|say "hi"
//| true

//@ case: a dot followed by a digit or an exponent makes a float
print(1.e2); print(typeof 1.e2); print(typeof 1e2); print(1.5)
//@ output:
//| 100
//| float
//| float
//| 1.5

//@ case: integer literals wrap at 64 bits
print(9223372036854775807 + 1 == -9223372036854775808)
print(0xFFFFFFFFFFFFFFFF)
//@ output:
//| true
//| -1

//@ case: a line comment ending in a backslash swallows the next line
// a comment \
print("hidden")
print("shown") /* block
comment */ print("after")
# hash comment
//@ output:
//| shown
//| after

//@ case: escapes in strings
print("quote[\"] \x41\u00e9 \\")
//@ output:
//| quote["] Aé \

//@ case: __LINE__ and __FILE__
print(__LINE__ + " " + __FILE__)
print(__LINE__)
//@ output:
//| 1 $SOURCE
//| 2

//@ case: keywords of other dialects are identifiers
local let = 1, end = 2
print(let + end)
//@ output:
//| 3
