//@ case: the manual's generator, resumed until it returns null
function geny(n) {
    for (local i = 1; i <= n; i += 1)
        yield i
    return null
}
local gtor = geny(3)
local x
while (x = resume gtor) print(x)
//@ output:
//| 1
//| 2
//| 3

//@ case: foreach resumes a generator until it returns; the index counts the yields
function letters() { yield "a"; yield "b"; return "ignored" }
foreach (i, v in letters()) print(i + v)
foreach (v in letters()) print(v)
//@ output:
//| 0a
//| 1b
//| a
//| b

//@ case: a generator is suspended, running or dead
function one() { yield 1 }
local y = one()
print(typeof y + " " + y.getstatus())
resume y
print(y.getstatus())
resume y
print(y.getstatus())
try resume y catch (e) print(e)
// The generator reaches itself through helpers, so none of its registers holds it.
local me = null
local function status() { return me.getstatus() }
local function resumeMe() { try resume me catch (e) return e }
function selfish() { yield status(); yield resumeMe() }
me = selfish()
print(resume me)
print(resume me)
me = null
//@ output:
//| generator suspended
//| suspended
//| dead
//| cannot resume a dead generator
//| running
//| cannot resume a running generator

//@ case: calling a generator function runs nothing until the first resume
function noisy(tag) { print("started " + tag); yield tag }
local n = noisy("n")
print("made")
print(resume n)
//@ output:
//| made
//| started n
//| n

//@ case: an error escaping the body kills the generator
function bad() { yield 1; throw "boom" }
local z = bad()
resume z
try resume z catch (e) print(e + " " + z.getstatus())
//@ output:
//| boom dead

//@ case: resume needs a generator
try resume 5 catch (e) print(e)
try resume {} catch (e) print(e)
//@ output:
//| cannot resume a 'integer'
//| cannot resume a 'table'

//@ case: arguments, defaults and locals live on between resumes
function counting(from, step = 2) {
    local total = 0
    while (true) {
        total += from
        yield total
        from += step
    }
}
local c = counting(1)
print(resume c + " " + resume c + " " + resume c)
//@ output:
//| 1 4 9

//@ case: a try block around a yield keeps catching after the resume
function guarded() {
    try {
        yield "first"
        throw "inside"
    } catch (e) {
        yield "caught " + e
    }
    yield "after"
}
foreach (v in guarded()) print(v)
//@ output:
//| first
//| caught inside
//| after

//@ case: free variables of a suspended generator stay shared with its closures
function withClosure() {
    local shared = 0
    yield function() { return ++shared }
    yield shared
    yield shared
}
local w = withClosure()
local bump = resume w
bump()
print(resume w)
bump()
print(resume w + " " + bump())
//@ output:
//| 1
//| 2 3

//@ case: generators resumed from other frames and nested foreach loops
function inner(k) { for (local i = 0; i < k; i++) yield i }
function outer() { foreach (v in inner(2)) yield "o" + v; yield "end" }
local text = ""
foreach (a in outer()) foreach (b in inner(2)) text += a + b + " "
print(text)
function resumeFrom(g) { return resume g }
local g = inner(3)
print(resumeFrom(g) + " " + resume g + " " + resumeFrom(g))
//@ output:
//| o00 o01 o10 o11 end0 end1 
//| 0 1 2

//@ case: a generator's return statements do not become tail calls
function helper() { return "helped" }
function genReturn() { yield 1; return helper() }
local gr = genReturn()
resume gr
print(resume gr + " " + gr.getstatus())
//@ output:
//| helped dead

//@ case: an uncaught error inside a generator shows its frame in the stack levels
function failing() { yield 1; local t = {}; yield t.nothing }
local f = failing()
resume f
resume f
//@ output:
//| sqvm: the index 'nothing' does not exist.
//| Stack Dump:
//| [1]: function [failing()] $SOURCE line [1]
//| [2]: function [main()] $SOURCE line [4]
//@ fails

//@ case: a closure outlives the suspended generator whose local it captured
function makeCell() { local cell = "in generator"; yield @() cell; cell = "never" }
local gen = makeCell()
local read = resume gen
gen = null
print(read())
//@ output:
//| in generator

//@ case: generators resuming generators without end overflow the stack, catchably
function nested(n) { foreach (v in nested(n + 1)) yield v }
try { foreach (v in nested(0)) print(v) } catch (e) print(e)
print(typeof nested(0))
//@ output:
//| stack overflow
//| generator
