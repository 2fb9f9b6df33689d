//@ case: constants of each kind, negative numbers included
const answer = 42
const ratio = -1.5
const greeting = "hi"
const lowest = -9223372036854775808
print(answer + " " + ratio + " " + greeting + " " + typeof ratio)
print(lowest + " " + (lowest - 1))
//@ output:
//| 42 -1.5 hi float
//| -9223372036854775808 9223372036854775807

//@ case: a later script of the same thread sees the earlier constants
print(answer * 2 + " " + greeting)
//@ output:
//| 84 hi

//@ case: enumeration members count on from 0, skipping members with a value
enum Colour { red, green = 5, blue = "b", cyan, pale = -0.5 magenta }
print(Colour.red + " " + Colour.green + " " + Colour.blue + " " + Colour.cyan + " " + Colour.pale + " " + Colour.magenta)
local c = Colour, count = 0
foreach (member, value in c) count++
print(typeof c + " " + count + " " + c["cyan"])
//@ output:
//| 0 5 b 1 -0.5 2
//| table 6 1

//@ case: a constant declared inside a function is global from that point on
function declare() { const inner = "inside"; return inner }
print(declare() + " " + inner)
//@ output:
//| inside inside

//@ case: locals shadow constants, constants shadow root slots, :: reaches the root
::shadowed <- "root"
const shadowed = "constant"
print(shadowed + " " + ::shadowed)
local shadowedLocal = function() { local shadowed = "local"; return shadowed }
print(shadowedLocal())
//@ output:
//| constant root
//| local

//@ case: a second declaration replaces the value for later code
const version = 1
print(version)
const version = 2
print(version)
//@ output:
//| 1
//| 2

//@ case: a switch on enumeration members
enum Shape { circle, square }
function name(shape) {
    switch (shape) {
    case Shape.circle: return "circle"
    case Shape.square: return "square"
    default: return "unknown"
    }
}
print(name(0) + " " + name(1) + " " + name(Shape.square + 1))
//@ output:
//| circle square unknown

//@ case: assigning to a constant is a compile error
const fixed = 1
fixed = 2
//@ output:
//| sqvm: '$SOURCE' (Ln:2 Col:7) : cannot assign to the constant 'fixed'.
//@ fails
