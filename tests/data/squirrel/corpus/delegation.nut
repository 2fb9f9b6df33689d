//@ case: the manual's Entity delegates DoStuff to its parent
Entity <- {
}

function Entity::DoStuff()
{
    ::print(_name);
}

local newentity = {
    _name="I'm the new entity"
}
newentity.setdelegate(Entity)

newentity.DoStuff(); //prints "I'm the new entity"
print(newentity.getdelegate() == Entity)
//@ output:
//| I'm the new entity
//| true

//@ case: a set goes to the first table on the chain that has the slot
local p = {v = 1}
local c = {}.setdelegate(p)
c.v = 5
print(p.v + " " + c.rawin("v") + " " + c.v + " " + ("v" in c))
//@ output:
//| 5 false 5 true

//@ case: new slots are made in the table itself and shadow the delegate's
local p = {v = 1}
local c = {}.setdelegate(p)
c.v <- 2
print(p.v + " " + c.v)
delete c.v
print(c.v)
//@ output:
//| 1 2
//| 1

//@ case: lookups walk a chain of delegates
local grand = {deep = "grand"}
local parent = {}.setdelegate(grand)
local child = {}.setdelegate(parent)
print(child.deep)
try child.missing catch (e) print(e)
//@ output:
//| grand
//| the index 'missing' does not exist

//@ case: delegates must be tables and chains cannot loop
local d = {}
try d.setdelegate(d) catch (e) print(e)
local a = {}
local b = {}.setdelegate(a)
try a.setdelegate(b) catch (e) print(e)
try a.setdelegate(1) catch (e) print(e)
print({}.setdelegate({}).len())
print(b.setdelegate(null).getdelegate())
//@ output:
//| the delegate chain would loop
//| the delegate chain would loop
//| the delegate must be a table or null
//| 0
//| null

//@ case: a clone keeps the delegate
local proto = {greet = function() { return "hi " + name }}
local one = {name = "one"}.setdelegate(proto)
local two = clone one
two.name = "two"
print(one.greet() + " " + two.greet() + " " + (two.getdelegate() == proto))
//@ output:
//| hi one hi two true
