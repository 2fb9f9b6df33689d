//@ case: strip removes white space from both ends, lstrip and rstrip from one
print("[" + strip(" \t\n a b \r\v\f") + "]")
print("[" + lstrip("  a  ") + "]" + "[" + rstrip("  a  ") + "]")
print("[" + strip("") + "][" + strip("   ") + "][" + lstrip("x") + "]")
//@ output:
//| [a b]
//| [a  ][  a]
//| [][][x]

//@ case: split cuts at every separator unit, keeping or skipping empty pieces
function show(pieces) {
    local text = "["
    foreach (i, piece in pieces) text += (i ? "," : "") + "'" + piece + "'"
    return text + "]"
}
print(show(split("1.2-3;;4/5", ".-/;")))
print(show(split("1.2-3;;4/5", ".-/;", true)))
print(show(split("", ",")) + " " + show(split("", ",", true)))
print(show(split(",a,", ",")) + " " + show(split(",a,", ",", true)))
print(show(split("abc", "")) + " " + show(split("a b", " ", false)))
//@ output:
//| ['1','2','3','','4','5']
//| ['1','2','3','4','5']
//| [''] []
//| ['','a',''] ['a']
//| ['abc'] ['a','b']

//@ case: escape writes backslash escapes and \x with two lowercase hex digits
print(escape("a\"b\\c'd"))
print(escape("\a\b\t\n\v\f\r\0"))
print(escape("\x01\x1f\x7f é~"))
print("[" + escape("") + "]")
//@ output:
//| a\"b\\c\'d
//| \a\b\t\n\v\f\r\0
//| \x01\x1f\x7f é~
//| []

//@ case: startswith and endswith compare the ends of a string
print(startswith("hello", "he") + " " + startswith("hello", "lo") + " " + startswith("he", "hello") + " " + startswith("x", ""))
print(endswith("hello", "lo") + " " + endswith("hello", "he") + " " + endswith("lo", "hello") + " " + endswith("", ""))
//@ output:
//| true false false true
//| true false false true

//@ case: the functions check their arguments
try strip(1) catch (e) print(e)
try split("a") catch (e) print(e)
try split("a", ",", 1) catch (e) print(e)
try startswith("a", null) catch (e) print(e)
//@ output:
//| parameter 2 has an invalid type 'integer'; expected 'string'
//| wrong number of parameters
//| parameter 4 has an invalid type 'integer'; expected 'bool'
//| parameter 3 has an invalid type 'null'; expected 'string'
