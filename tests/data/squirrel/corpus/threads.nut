//@ case: the manual's coroutine passes values through suspend and wakeup
function coroutine_test(a, b) {
    ::print(a + " " + b)
    local ret = ::suspend("suspend 1")
    ::print("the coroutine says " + ret)
    ret = ::suspend("suspend 2")
    ::print("the coroutine says " + ret)
    ret = ::suspend("suspend 3")
    ::print("the coroutine says " + ret)
    return "I'm done"
}
local coro = ::newthread(coroutine_test)
local susparam = coro.call("test", "coroutine")
local i = 1
do {
    ::print("suspend passed (" + susparam + ")")
    susparam = coro.wakeup("ciao " + i)
    ++i
} while (coro.getstatus() == "suspended")
::print("return passed (" + susparam + ")")
//@ output:
//| test coroutine
//| suspend passed (suspend 1)
//| the coroutine says ciao 1
//| suspend passed (suspend 2)
//| the coroutine says ciao 2
//| suspend passed (suspend 3)
//| the coroutine says ciao 3
//| return passed (I'm done)

//@ case: a thread is idle, suspended, and idle again when its function returns
local t = newthread(function() { suspend(1) })
print(typeof t + " " + t.getstatus())
t.call()
print(t.getstatus())
t.wakeup()
print(t.getstatus())
print(t.call() + " " + t.getstatus())
//@ output:
//| thread idle
//| suspended
//| idle
//| 1 suspended

//@ case: the manual's state machine suspends through tail calls
function state1() { ::suspend("state1"); return state2() }
function state2() { ::suspend("state2"); return state3() }
function state3() { ::suspend("state3"); return state1() }
local statethread = ::newthread(state1)
::print(statethread.call())
for (local i = 0; i < 4; i++)
    ::print(statethread.wakeup())
//@ output:
//| state1
//| state2
//| state3
//| state1
//| state2

//@ case: suspending outside a thread is an error
try suspend(1) catch (e) print(e)
//@ output:
//| cannot suspend outside a thread

//@ case: an error leaving the thread reaches the caller, and the thread is idle again
local t = newthread(function() { throw "inside" })
try t.call() catch (e) print(e + " " + t.getstatus())
//@ output:
//| inside idle

//@ case: wakeupthrow throws at the suspend point, and the thread may catch it
local t = newthread(function() { try suspend() catch (e) return "caught " + e })
t.call()
print(t.wakeupthrow("x"))
local u = newthread(function() { suspend(); return "not reached" })
u.call()
try u.wakeupthrow("uncaught") catch (e) print(e + " " + u.getstatus())
u.call()
print(u.wakeupthrow("dropped", false) + " " + u.getstatus())
//@ output:
//| caught x
//| uncaught idle
//| null idle

//@ case: the thread's status rules
local t = newthread(function() { suspend("s") })
try t.wakeup() catch (e) print(e)
t.call()
try t.call() catch (e) print(e)
local self = null
self = newthread(function() { return self.getstatus() + " " + self.call() })
try self.call() catch (e) print(e)
self = null
try newthread(3) catch (e) print(e)
//@ output:
//| the thread is not suspended
//| the thread is not idle
//| the thread is not idle
//| newthread needs a function

//@ case: suspend is refused without a script function of the thread to stop
try newthread(suspend).call() catch (e) print(e)
//@ output:
//| cannot suspend through a native call or a metamethod

//@ case: a thread sees the root table of its creator, with this as the root
counterInRoot <- 0
local t = newthread(function(step) { counterInRoot += step; return this.counterInRoot * 10 })
print(t.call(5) + " " + counterInRoot)
//@ output:
//| 50 5

//@ case: arguments pass into the thread function; a native function can be a thread
local t = newthread(function(a, b = "B", ...) { foreach (v in vargv) a += v; return a + b })
print(t.call("A"))
print(newthread(print).call("printed by a thread"))
//@ output:
//| AB
//| printed by a thread
//| null

//@ case: threads nested too deeply are refused with an error, not a crash
function nest(n) { return newthread(nest).call(n + 1) }
try nest(0) catch (e) print(e)
//@ output:
//| native stack overflow

//@ case: a generator runs inside a thread and the thread suspends around it
function gen() { yield 1; yield 2 }
local t = newthread(function() { foreach (v in gen()) suspend(v); return "done" })
print(t.call() + " " + t.wakeup() + " " + t.wakeup())
//@ output:
//| 1 2 done

//@ case: stack infos of a suspended thread start at the function that suspended
function waiter() { local mark = "here"; suspend() }
local t = newthread(function() { waiter() })
t.call()
local level0 = t.getstackinfos(0)
local level1 = t.getstackinfos(1)
print(level0.func + " " + level1.func + " " + level0.src + " " + level0.locals.mark + " " + t.getstackinfos(5))
t.wakeup()
//@ output:
//| waiter null $SOURCE here null

//@ case: a suspended thread nobody refers to is freed, and a generator running in it dies
function slow() { suspend(1); yield 2 }
local g = slow()
local t = newthread(function() { foreach (v in g) print(v) })
print(t.call() + " " + g.getstatus())
t = null
print(g.getstatus())
//@ output:
//| 1 running
//| dead

//@ case: a closure outlives the suspended thread whose local it captured
local getter = null
local t = newthread(function() { local inner = "kept"; getter = @() inner; suspend(); inner = "never" })
t.call()
t = null
print(getter())
//@ output:
//| kept
