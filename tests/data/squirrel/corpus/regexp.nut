//@ case: the manual's capture example
local ex = regexp(@"(\d+) ([a-zA-Z]+)(\p)")
local string = "stuff 123 Test;"
local res = ex.capture(string)
foreach (i, val in res) print(format("match number[%02d] %d-%d", i, val.begin, val.end))
//@ output:
//| match number[00] 6-15
//| match number[01] 6-9
//| match number[02] 10-14
//| match number[03] 14-15

//@ case: search gives begin and end of the first match, or null
local res = regexp("[a-zA-Z]+").search("123 Test;")
print(res.begin + " " + res.end)
print(regexp("z").search("abc"))
local empty = regexp("").search("abc")
print(empty.begin + " " + empty.end)
//@ output:
//| 4 8
//| null
//| 0 0

//@ case: match is true only for the whole string
print(regexp("a|ab").match("ab") + " " + regexp("a+").match("aab") + " " + regexp("a*").match("") + " " + regexp("[0-9]+").match("123"))
print(regexp(@"\d+").match("12a") + " " + regexp(".*").match("any\nthing"))
//@ output:
//| true false true true
//| false true

//@ case: the search begins at start; ^ and \b see start as the beginning, indexes stay whole-string
local r = regexp("b").search("abab", 2)
print(r.begin + " " + r.end)
r = regexp("^b").search("ab", 1)
print(r.begin + " " + r.end + " " + regexp("^a").search("ab", 1))
r = regexp(@"\bb").search("ab", 1)
print(r.begin + " " + r.end)
r = regexp("").search("ab", 2)
print(r.begin + " " + r.end)
local c = regexp("(a)(b)?").capture("xxaxab", 3)
foreach (g in c) print(g.begin + "-" + g.end)
//@ output:
//| 3 4
//| 1 2 null
//| 1 2
//| 2 2
//| 4-6
//| 4-5
//| 5-6

//@ case: a group that took no part is -1 -1; no match gives null
local c = regexp("(x)|(y)").capture("y")
foreach (g in c) print(g.begin + " " + g.end)
print(regexp("(q)").capture("abc"))
//@ output:
//| 0 1
//| -1 -1
//| 0 1
//| null

//@ case: subexpcount counts the whole match and the capturing groups
print(regexp("(a)(?:b)(c(d))").subexpcount() + " " + regexp("abc").subexpcount())
//@ output:
//| 4 1

//@ case: repetitions, alternation and classes
function find(pattern, text) {
    local r = regexp(pattern).search(text)
    return r ? r.begin + "-" + r.end : "none"
}
print(find("a{2,3}", "caaaab") + " " + find("(ab)+c", "ababc") + " " + find("[^a-c]+", "abxyc") + " " + find("x?y{0}z", "z"))
print(find(@"\w+", "  foo_1 ") + " " + find(@"\s+", "a \t\nb") + " " + find(@"\x+", "zz0fAgz") + " " + find(@"\bfoo\b", "afoo foo"))
print(find("(cat|dog)s?$", "hotdogs") + " " + find(@"\.", "a.b") + " " + find("é+", "aééb") + " " + find(@"\l\u", "aaBb"))
print(find(@"[\d_]+", "x1_2y") + " " + find(@"\t\n", "a\t\nb") + " " + find("[]a]+", "x]a]") + " " + find("(a*)*b", "aaab"))
//@ output:
//| 1-4 0-5 2-4 0-1
//| 2-7 1-4 2-5 5-8
//| 3-7 1-2 1-3 1-3
//| 1-4 1-3 1-4 0-4

//@ case: a start outside the string is an error
foreach (start in [-1, 4]) {
    try regexp("a").search("abc", start) catch (e) print(e)
    try regexp("a").capture("abc", start) catch (e) print(e)
}
print(regexp("c").search("abc", 3))
//@ output:
//| invalid start index
//| invalid start index
//| invalid start index
//| invalid start index
//| null

//@ case: bad patterns are errors
foreach (pattern in ["(ab", "ab)", "[ab", "*a", "a**", "a{", "a{3,2}", @"ab\", "[z-a]", "(?=a)"]) {
    try regexp(pattern) catch (e) print(e)
}
try regexp(1) catch (e) print(e)
//@ output:
//| invalid regular expression: missing ')'
//| invalid regular expression: unexpected ')'
//| invalid regular expression: missing ']'
//| invalid regular expression: nothing to repeat
//| invalid regular expression: nothing to repeat
//| invalid regular expression: invalid repetition count
//| invalid regular expression: invalid repetition count
//| invalid regular expression: trailing backslash
//| invalid regular expression: invalid range
//| invalid regular expression: invalid group
//| parameter 2 has an invalid type 'integer'; expected 'string'

//@ case: a catastrophic pattern runs out of steps instead of hanging
local ex = regexp("(a*)*(a*)*(a*)*b")
try ex.search("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa") catch (e) print(e)
try ex.match("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa") catch (e) print(e)
print(ex.match("aaab"))
//@ output:
//| regular expression too complex
//| regular expression too complex
//| true

//@ case: methods check their arguments
local ex = regexp("a")
try ex.match(1) catch (e) print(e)
try ex.search("a", "0") catch (e) print(e)
try ex.match() catch (e) print(e)
//@ output:
//| parameter 2 has an invalid type 'integer'; expected 'string'
//| parameter 3 has an invalid type 'string'; expected 'integer|float'
//| wrong number of parameters
