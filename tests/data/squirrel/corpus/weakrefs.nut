//@ case: the manual's array held weakly by a table
local t = {}
local a = ["first","second","third"]
t.thearray <- a.weakref();
print(t.thearray[0]);
a = 123;
::print(typeof(t.thearray))
//@ output:
//| first
//| null

//@ case: a weak reference in a local is a value of its own
local t = {}
local w = t.weakref()
print(typeof w + " " + typeof w.ref() + " " + (5).weakref() + " " + (w == t.weakref()))
function weakToADroppedTable() { local gone = {}; return gone.weakref() }
print(weakToADroppedTable().ref())
//@ output:
//| weakref table 5 true
//| null

//@ case: arrays and instances read weak references through
class Holder { target = null }
local obj = {name = "obj"}
local h = Holder()
h.target = obj.weakref()
local arr = [obj.weakref()]
print(h.target.name + " " + arr[0].name)
obj = null
print(h.target + " " + arr[0])
//@ output:
//| obj obj
//| null null

//@ case: foreach values read weak references through
local keep = ["x"]
local weak = {w = keep.weakref()}
foreach (k, v in weak) print(k + " " + typeof v)
//@ output:
//| w array
