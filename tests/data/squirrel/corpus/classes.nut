//@ case: the manual's Vector3 adds through _add
class Vector3 {
    constructor(...)
    {
        if(vargv.len() >= 3) {
            x = vargv[0];
            y = vargv[1];
            z = vargv[2];
        }
    }
    function _add(other)
    {
        return ::Vector3(x+other.x,y+other.y,z+other.z);
    }

    x = 0;
    y = 0;
    z = 0;
}
local v0 = Vector3(1,2,3)
local v1 = Vector3(11,12,13)
local v2 = v0 + v1;
::print(v2.x+","+v2.y+","+v2.z+"\n");
//@ output:
//| 12,14,16

//@ case: base calls the overridden method; a base method calls the derived one
class Foo {
    function DoSomething() { ::print("I'm the base") }
    function DoIt() { DoSomething() }
}
class SuperFoo extends Foo {
    function DoSomething() { ::print("I'm the derived") }
    function DoIt() { base.DoIt() }
    function Both() { base.DoSomething(); DoSomething() }
}
local inst = SuperFoo()
inst.DoIt()
inst.Both()
//@ output:
//| I'm the derived
//| I'm the base
//| I'm the derived

//@ case: constructors chain through base.constructor
class BaseClass {
    constructor() { ::print("Base constructor") }
}
class ChildClass extends BaseClass {
    constructor() { base.constructor(); ::print("Child constructor") }
}
local test = ChildClass()
//@ output:
//| Base constructor
//| Child constructor

//@ case: statics are shared and read-only, instanceof follows the bases
class SA { static s = 1; v = 2 }
class SB extends SA {}
local b = SB()
print((b instanceof SA) + " " + (b instanceof SB) + " " + SB.s + " " + b.s + " " + typeof b + " " + typeof SB)
try b.s = 5 catch (e) print(e)
print((1 instanceof SA) + " " + (b instanceof 1))
//@ output:
//| true true 1 1 instance class
//| cannot set the static member 's' of an instance
//| false false

//@ case: an instantiated class takes methods but no new fields
class CL { x = 1 }
local c = CL()
try CL.y <- 2 catch (e) print(e)
try CL.newmember("z", 3, null, true) catch (e) print(e)
CL.m <- function() { return x }
CL.x <- 7
print(c.m() + " " + CL().x)
//@ output:
//| cannot add new members to a class that has instances
//| cannot add new members to a class that has instances
//| 1 7

//@ case: members can be added before the first instance
class Grow {}
Grow.stuff <- 10
function Grow::Twice() { return stuff * 2 }
print(Grow().Twice())
//@ output:
//| 20

//@ case: fields are per instance, their defaults copied as they are
class Shared { list = [1]; n = 0 }
local s1 = Shared()
local s2 = Shared()
s1.n = 5
s1.list.push(2)
print(s1.n + " " + s2.n + " " + s2.list.len())
//@ output:
//| 5 0 2

//@ case: constructor arity is the call's
class R { constructor(w) { width = w } width = 0 }
try R() catch (e) print(e)
print(R(3).width)
class NoCtor { a = 1 }
try NoCtor(1) catch (e) print(e)
//@ output:
//| wrong number of parameters
//| 3
//| wrong number of parameters

//@ case: a constructor's call gives the instance, whatever the constructor returns
function helperValue() { return 5 }
class Returns { v = 1; constructor() { return helperValue() } }
print(typeof Returns() + " " + Returns().v)
//@ output:
//| instance 1

//@ case: instance member rules
class M { x = 1; function f() {} }
local m = M()
try m.f = 1 catch (e) print(e)
try m.y <- 1 catch (e) print(e)
try m.y = 1 catch (e) print(e)
try delete m.x catch (e) print(e)
m.x <- 3
print(m.x + " " + ("f" in m) + " " + ("y" in m) + " " + ("x" in M))
//@ output:
//| cannot set the method 'f' of an instance
//| cannot add members to an instance
//| the index 'y' does not exist
//| cannot delete members of an instance
//| 3 true false true

//@ case: the base must be a class
try { local notAClass = {}; local k = class extends notAClass {} } catch (e) print(e)
//@ output:
//| the base of a class must be a class

//@ case: clone of an instance runs _cloned, not the constructor
class K {
    n = 0
    constructor() { ::print("constructed") }
    function _cloned(o) { n = o.n + 1 }
}
local k1 = K()
local k2 = clone k1
print(k2.n + " " + k1.n + " " + (k2 instanceof K))
//@ output:
//| constructed
//| 1 0 true

//@ case: an error in _cloned fails the clone
class NoClone { function _cloned(o) { throw "no copies" } }
try clone NoClone() catch (e) print(e)
//@ output:
//| no copies

//@ case: _inherited learns of the derived class and its attributes
class Parent { function _inherited(attr) { ::print("inherited by " + attr.n) } }
class Sub extends Parent </ n = "Sub" /> {}
class SubSub extends Sub </ n = "SubSub" /> {}
//@ output:
//| inherited by Sub
//| inherited by SubSub

//@ case: _newmember takes the place of each member declared after it
class Registry {
    function _newmember(index, value, attributes, isstatic) {
        ::print(index + " " + typeof value + " " + (attributes ? attributes.k : "-") + " " + isstatic)
    }
    </ k = "a" /> field = 1
    static st = 2
    function method() {}
}
print(("field" in Registry) + " " + ("_newmember" in Registry))
//@ output:
//| field integer a false
//| st integer - true
//| method function - false
//| false true

//@ case: class expressions, namespaces and keys given by expressions
local ns = {Utils = {}}
class ns.Utils.Thing { ["comp" + "uted"] = 4; function get() { return computed } }
local anon = class { v = "anon" }
print(ns.Utils.Thing().get() + " " + anon().v)
//@ output:
//| 4 anon

//@ case: foreach over a class and over an instance walks the members in order
class Walk { a = 1; b = 2; function c() {} }
local w = Walk()
w.b = 20
foreach (k, v in Walk) print(k + " " + typeof v)
foreach (k, v in w) print(k + "=" + (typeof v == "function" ? "f" : v))
//@ output:
//| a integer
//| b integer
//| c function
//| a=1
//| b=20
//| c=f

//@ case: methods see fields and globals, and set fields by name
gTotal <- 0
class Acc {
    sum = 0
    function add(n) { sum = sum + n; gTotal = gTotal + n; return this }
}
local acc = Acc()
acc.add(2).add(3)
print(acc.sum + " " + gTotal)
//@ output:
//| 5 5

//@ case: post-call initialisers set slots of the result
class vector3 { x = 0; y = 0; z = 0 }
local v = vector3() { x = 1, y = 2, z = 3 }
class entity { position = null; direction = null }
local e = entity() {
    position = vector3() { x = 4, y = 5, z = 6 }
    direction = vector3() { x = 0, y = 1, z = 0 }
}
function mk() { return {x = 0, y = 0} }
local p = mk() { x = 1, y = 2 }
print(v.x + v.y + v.z + " " + e.position.z + e.direction.y + " " + (p.x + p.y))
//@ output:
//| 6 61 3

//@ case: base outside a method is null
function notAMethod() { return base }
print(notAMethod())
//@ output:
//| null

//@ case: a method stored in a second class gets its own base
class First { function who() { return "first" } }
class FirstChild extends First { function who() { return "child of " + base.who() } }
class Other { function who() { return "other" } }
class OtherChild extends Other {}
OtherChild.borrowed <- FirstChild.who
print(FirstChild().who())
try print(OtherChild().borrowed()) catch (e) print(e)
//@ output:
//| child of first
//| child of other

//@ case: attributes of the class and of its members
class D </ tag = "cls" /> { </ k = 5 /> f = null; g = 1 }
print(D.getattributes(null).tag + D.getattributes("f").k + " " + D.getattributes("g"))
print(D.setattributes("g", {n = 1}) + " " + D.getattributes("g").n)
try D.getattributes("nope") catch (e) print(e)
//@ output:
//| cls5 null
//| null 1
//| the index 'nope' does not exist

//@ case: instance() skips the constructor; getclass and getbase name the classes
class Made { made = false; constructor() { made = true } }
class MadeChild extends Made {}
local raw = MadeChild.instance()
print(raw.made + " " + (raw.getclass() == MadeChild) + " " + (MadeChild.getbase() == Made) + " " + Made.getbase())
print(MadeChild().made)
//@ output:
//| false true true null
//| true

//@ case: an error inside a method or constructor shows it in the stack dump
class Broken {
    constructor() { explode() }
    function explode() { throw "boom" }
}
Broken()
//@ output:
//| sqvm: boom.
//| Stack Dump:
//| [1]: function [explode()] $SOURCE line [3]
//| [2]: function [constructor()] $SOURCE line [2]
//| [3]: function [main()] $SOURCE line [5]
//@ fails

//@ case: methods with defaults, free variables, generators and bound environments
class Feature {
    v = 1
    constructor(a = 3) { v = a }
    function get() { local f = @() v; return f() }
    function gen() { yield v; yield v + 1 }
}
class FeatureChild extends Feature { function get() { return "child " + base.get() } }
local fc = FeatureChild(5)
print(Feature().v + " " + fc.get())
foreach (x in fc.gen()) print(x)
print(FeatureChild.get.bindenv(Feature(9))())
//@ output:
//| 3 child 5
//| 5
//| 6
//| child 9

//@ case: newmember and rawnewmember add fields, statics and methods with their attributes
class Added {}
print(Added.newmember("f", 10) + " " + Added.rawnewmember("g", 20, {note = "n"}))
Added.newmember("s", 30, null, true)
local added = Added()
added.f = 11
print(added.f + " " + Added.f + " " + Added.g + " " + Added.getattributes("f") + " " + Added.getattributes("g").note)
try added.s = 1 catch (e) print(e)
try Added.rawnewmember("h", 1) catch (e) print(e)
try Added.newmember(null, 1) catch (e) print(e)
try Added.newmember("x") catch (e) print(e)
Added.rawnewmember("sum", function() { return f + g + s })
print(added.sum())
//@ output:
//| null null
//| 11 10 20 null n
//| cannot set the static member 's' of an instance
//| cannot add new members to a class that has instances
//| null cannot be used as a key
//| wrong number of parameters
//| 61

//@ case: newmember goes through _newmember, rawnewmember never does
class Hooked {
    function _newmember(index, value, attributes, isstatic) {
        ::print("hook " + index + " " + value + " " + attributes + " " + isstatic)
    }
}
Hooked.newmember("a", 1)
Hooked.newmember("b", 2, "attr", true)
Hooked.rawnewmember("c", 3, "raw", true)
print(("a" in Hooked) + " " + ("b" in Hooked) + " " + Hooked.c + " " + Hooked.getattributes("c"))
//@ output:
//| hook a 1 null false
//| hook b 2 attr true
//| false false 3 raw

//@ case: a method added by newmember belongs to its class, so base is the class's base
class Speaker { function who() { return "speaker" } }
class Loud extends Speaker {}
Loud.newmember("who", function() { return "loud " + base.who() })
print(Loud().who())
//@ output:
//| loud speaker
