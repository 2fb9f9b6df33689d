//@ case: the manual's comparable tables
local comparable={
    _cmp = function (other)
    {
        if(name<other.name)return -1;
        if(name>other.name)return 1;
        return 0;
    }
}

local a={ name="Alberto" }.setdelegate(comparable);
local b={ name="Wouter" }.setdelegate(comparable);

if(a>b)
    print("a>b")
else
    print("b<=a");
print((a < b) + " " + (a <=> b) + " " + (b <=> a) + " " + (a == b))
//@ output:
//| b<=a
//| true -1 1 false

//@ case: the manual's Comparable class
class Comparable {
    constructor(n)
    {
        name = n;
    }
    function _cmp(other)
    {
        if(name<other.name) return -1;
        if(name>other.name) return 1;
        return 0;
    }
    name = null;
}

local a = Comparable("Alberto");
local b = Comparable("Wouter");

if(a>b)
    print("a>b")
else
    print("b<=a");
//@ output:
//| b<=a

//@ case: _cmp must return a number, and without it there is no order
local bad = {}.setdelegate({_cmp = function(o) { return "x" }})
try print(bad < bad) catch (e) print(e)
try print({} < {}) catch (e) print(e)
//@ output:
//| _cmp must return an integer
//| cannot compare 'table' with 'table'

//@ case: _get answers missing slots; throw null means there is no such slot
local t = {}.setdelegate({
    _get = function(k) { if (k == "magic") return 42; throw null }
})
print(t.magic)
try t.other catch (e) print(e)
print(t.len())
//@ output:
//| 42
//| the index 'other' does not exist
//| 0

//@ case: an error thrown in _get reaches the caller
local t = {}.setdelegate({_get = function(k) { throw "no " + k }})
try t.x catch (e) print(e)
//@ output:
//| no x

//@ case: _set takes assignments to missing slots
setLog <- []
local t = {known = 0}.setdelegate({_set = function(k, v) { ::setLog.push(k + "=" + v) }})
t.a = 1
t.known = 2
print(setLog.len() + " " + setLog[0] + " " + t.known + " " + t.rawin("a"))
//@ output:
//| 1 a=1 2 false

//@ case: a _set that throws null leaves the missing slot an error
local t = {}.setdelegate({_set = function(k, v) { if (k != "allowed") throw null }})
t.allowed = 1
try t.other = 2 catch (e) print(e)
//@ output:
//| the index 'other' does not exist

//@ case: _newslot replaces the creation of new slots only
local t = {q = 0}.setdelegate({_newslot = function(k, v) { ::print("new " + k + " " + v) }})
t.r <- 1
t.q <- 5
print(t.rawin("r") + " " + t.q)
//@ output:
//| new r 1
//| false 5

//@ case: _delslot replaces deletion
local t = {a = 1}.setdelegate({_delslot = function(k) { ::print("delete " + k); return "kept" }})
print(delete t.a)
print(t.a)
//@ output:
//| delete a
//| kept
//| 1

//@ case: arithmetic metamethods take this and the right operand
class Num {
    v = 0
    constructor(x) { v = x }
    function _add(o) { return Num(v + (typeof o == "integer" ? o : o.v)) }
    function _sub(o) { return Num(v - o.v) }
    function _mul(o) { return Num(v * o.v) }
    function _div(o) { return Num(v / o.v) }
    function _modulo(o) { return Num(v % o.v) }
    function _unm() { return Num(-v) }
    function _tostring() { return "Num(" + v + ")" }
}
local a = Num(7)
local b = Num(2)
print((a + b) + " " + (a - b) + " " + (a * b) + " " + (a / b) + " " + (a % b) + " " + (-a) + " " + (a + 1))
local c = Num(1)
c += b
c++
print(c)
try print(1 + a) catch (e) print(e)
//@ output:
//| Num(9) Num(5) Num(14) Num(3) Num(1) Num(-7) Num(8)
//| Num(4)
//| cannot apply '+' to 'integer' and 'instance'

//@ case: table delegates supply arithmetic too
local vec = {_add = function(o) { return x + o.x }, _unm = function() { return -x }}
local p = {x = 3}.setdelegate(vec)
print((p + {x = 4}) + " " + (-p))
try print({} - {}) catch (e) print(e)
try print(-{}) catch (e) print(e)
//@ output:
//| 7 -3
//| cannot apply '-' to 'table' and 'table'
//| cannot apply 'negate' to 'table'

//@ case: _tostring and _typeof
class T { function _tostring() { return "T!" } function _typeof() { return "tee" } }
print(T() + " " + typeof T())
local tt = {}.setdelegate({_tostring = function() { return "a table" }, _typeof = function() { return "thing" }})
print("[" + tt + "] " + typeof tt + " " + tt.tostring())
class BadText { function _tostring() { return 5 } }
try print("" + BadText()) catch (e) print(e)
//@ output:
//| T! tee
//| [a table] thing a table
//| _tostring must return a string

//@ case: _call receives the call's this before the arguments
class F { function _call(env, x) { return x * 2 } }
print(F()(21))
local callable = {}.setdelegate({_call = function(env, a, b) { return a + b + (env == null ? "" : "!") }})
print(callable(1, 2))
try ({})() catch (e) print(e)
//@ output:
//| 42
//| 3!
//| cannot call a value of type 'table'

//@ case: _nexti drives foreach over an instance
class Range {
    function _nexti(prev) { if (prev == null) return 0; return prev < 2 ? prev + 1 : null }
    function _get(i) { return i * 10 }
}
foreach (k, v in Range()) print(k + ":" + v)
//@ output:
//| 0:0
//| 1:10
//| 2:20

//@ case: _cloned runs in the copy of a table
local proto = {_cloned = function(original) { copies = original.copies + 1 }}
local t = {copies = 0}.setdelegate(proto)
local u = clone t
print(t.copies + " " + u.copies)
//@ output:
//| 0 1

//@ case: instance _get and _set see members that do not exist
class Bag {
    store = null
    constructor() { store = {} }
    function _get(k) { if (k in store) return store[k]; throw null }
    function _set(k, v) { store[k] <- v }
}
local bag = Bag()
bag.colour = "red"
print(bag.colour)
try bag.size catch (e) print(e)
//@ output:
//| red
//| the index 'size' does not exist

//@ case: a metamethod that calls itself without end stops
local t = {}.setdelegate({ _get = function(k) { return this[k] } })
try t.x catch (e) print(e)
//@ output:
//| native stack overflow
