//@ case: for with two locals and a comma increment
local s = 0; for (local i = 0, j = 10; i < j; i++, j--) s += j - i; print(s)
//@ output:
//| 30

//@ case: do/while runs its body once before testing
local n = 0; do n++; while (n > 5); print(n)
//@ output:
//| 1

//@ case: while with break and continue
local i = 0, out = ""
while (true) {
    i++
    if (i % 2) continue
    if (i > 8) break
    out += i
}
print(out)
//@ output:
//| 2468

//@ case: continue inside try inside while leaves the trap
local count = 0, k = 0
while (k < 5) {
    k++
    try {
        if (k % 2) continue
        count++
    } catch (e) print("never")
}
print(count)
throw_after <- function() { throw "after" }
try throw_after() catch (e) print(e)
//@ output:
//| 2
//| after

//@ case: if/else chains on one line and over several
local v = 3
if (v == 1) print("one"); else if (v == 3) print("three"); else print("other")
if (v > 10)
    print("big")
else
    print("small")
if (v) v = 4 else v = 5
print(v)
//@ output:
//| three
//| small
//| 4

//@ case: try/catch catches thrown values of any kind
try throw {code = 7} catch (e) print(e.code)
try throw 42 catch (e) print(typeof e + " " + e)
try { throw null } catch (e) print(e)
//@ output:
//| 7
//| integer 42
//| null

//@ case: errors raised by operations are caught as their message
try { local t = {}; print(t.missing) } catch (e) print(e)
try print(1 / 0) catch (e) print(e)
//@ output:
//| the index 'missing' does not exist
//| division by zero

//@ case: nested traps and rethrowing
try {
    try throw "inner"
    catch (e) throw e + "+outer"
} catch (e) print(e)
//@ output:
//| inner+outer

//@ case: foreach over arrays, tables and strings
foreach (i, c in "ab") print(i + ":" + c)
foreach (v in [10, 20]) print(v)
local t = {}; t.z <- 1; t.a <- 2; t[10] <- 3
foreach (k, v in t) print(k + "=" + v)
//@ output:
//| 0:97
//| 1:98
//| 10
//| 20
//| z=1
//| a=2
//| 10=3

//@ case: foreach with break, and deleting the current slot
local t = {a = 1, b = 2, c = 3}
foreach (k, v in t) {
    if (k == "b") delete t[k]
}
foreach (k, v in t) print(k)
foreach (v in [1, 2, 3, 4]) { if (v == 3) break; print(v) }
//@ output:
//| a
//| c
//| 1
//| 2

//@ case: blocks scope their locals; a local may shadow another
local x = 1
{
    local x = 2
    print(x)
}
print(x)
local x = x + 10
print(x)
//@ output:
//| 2
//| 1
//| 11

//@ case: an error inside a loop body stops the loop at the trap
local done = 0
try {
    for (local i = 0; i < 10; i++) {
        if (i == 3) throw "stop at " + i
        done++
    }
} catch (e) print(e + " after " + done)
//@ output:
//| stop at 3 after 3

//@ case: foreach over a number is an error
try foreach (v in 5) print(v)
catch (e) print(e)
//@ output:
//| cannot iterate a 'integer'

//@ case: switch compares with ==, falls through until break, and takes default last
function describe(v) {
    local out = ""
    switch (v) {
    case 1:
        out += "one "
    case 2.0:
        out += "two "
        break
    case "s":
        local text = "string"
        out += text
        break
    case null: out += "null"; break
    default:
        out += "other"
    }
    return out
}
print(describe(1) + "|" + describe(2) + "|" + describe("s") + "|" + describe(null) + "|" + describe(false))
//@ output:
//| one two |two |string|null|other

//@ case: switch without a match and without default does nothing; the first equal case wins
local seen = ""
switch (3) { case 1: seen += "a" }
switch (2) { case 1 + 1: seen += "b"; break; case 2: seen += "c" }
print(seen)
//@ output:
//| b

//@ case: continue and try inside a switch reach the loop around it
local kept = ""
foreach (n in [1, 2, 3, 4]) {
    switch (n % 2) {
    case 0:
        try {
            if (n == 4) continue
            kept += n
        } catch (e) print("never")
        break
    default:
        kept += "."
    }
    kept += ";"
}
try switch (1) { case 1: throw "out" } catch (e) kept += e
print(kept)
//@ output:
//| .;2;.;out
