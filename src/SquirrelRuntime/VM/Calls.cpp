/*
 * Sets up calls of any callable value sitting on a thread's stack, with the callee at calleeSlot,
 * this right after it and the other arguments after that; argumentCount always counts this.
 * SetUpCall picks the path by the callee's tag: script closures get a pushed frame or become a
 * generator, native closures run at once, classes build an instance and call its constructor, and
 * any other value goes through its _call metamethod. Each path reports Pushed, Done, Suspended or
 * Failed, and a finished call's owned result lands in resultSlot or is released when that is
 * NO_RESULT. SetUpTailCall reuses the running frame's registers, CallValue runs a call to its end
 * through Execute, and CNativeCall is a native function's view of its arguments and owned result.
 */
#include "Objects/Array.h"
#include "Objects/Class.h"
#include "Objects/Closure.h"
#include "Objects/Generator.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/ThreadState.h"
#include "VM/Frames.h"
#include "VM/Interpreter.h"
#include "VM/Limits.h"
#include "VM/Metamethods.h"
#include "VM/NativeCall.h"
#include "VM/Values.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Tessel3D::Squirrel
{

namespace
{

// Takes ownership of a result: it goes into the slot, or is released at once when the caller asked
// for none, so it is never leaked.
void StoreResult(CThread& thread, size_t resultSlot, SValue owned)
{
    if (resultSlot == CThread::NO_RESULT)
        thread.Machine().Release(owned);
    else
        StoreOwned(thread, resultSlot, owned);
}

// Moves the arguments beyond the declared parameters into the vargv array.
bool CollectVarargs(CThread& thread, size_t base, uint32_t argumentCount, uint32_t parameterCount)
{
    CMachine& machine = thread.Machine();
    CArray* pVarargs = CArray::New(machine, 0);
    if (!pVarargs)
        return thread.ThrowText(u"out of memory");
    // Slot base holds this, so the extras start after it and the parameters; with base 10 and 2
    // parameters the first extra is slot 13, which then receives the array as vargv.
    size_t first = base + 1 + parameterCount;
    for (size_t slot = first; slot < base + argumentCount; ++slot)
    {
        if (!pVarargs->Append(machine, thread.m_Stack[slot]))
        {
            machine.Release(pVarargs);
            return thread.ThrowText(u"out of memory");
        }
        // Once the array has the value, the stack slot is emptied so that only the array keeps it.
        machine.Assign(thread.m_Stack[slot], SValue());
    }
    // With no extra arguments the loop does nothing and vargv is an empty array.
    StoreOwned(thread, first, MakeValue(pVarargs));
    return true;
}

bool ArityFits(const CPrototype& prototype, uint32_t argumentCount)
{
    // Counts without this; with 3 parameters and 1 default, 2 given fits (2 + 1 >= 3), 1 does not,
    // and 4 fits only for a varargs prototype.
    uint32_t given = argumentCount - 1;
    if (given + prototype.m_DefaultCount < prototype.m_ParameterCount)
        return false;
    return prototype.m_bVarargs || given <= prototype.m_ParameterCount;
}

// Makes a generator of the frame's registers instead of running it.
ECallSetup MakeGenerator(CThread& thread, CClosure& closure, size_t base, size_t resultSlot)
{
    CGenerator* pGenerator = CGenerator::New(thread.Machine(), &closure, closure.Prototype().m_RegisterCount);
    if (!pGenerator)
        return thread.ThrowText(u"out of memory"), ECallSetup::Failed;
    // The registers are already filled with arguments, defaults and vargv by PushClosureFrame, so
    // the generator starts from a complete frame that is never pushed.
    pGenerator->SaveRegisters(thread.m_Stack, base);
    StoreResult(thread, resultSlot, MakeValue(pGenerator));
    return ECallSetup::Done;
}

// "integer|float": the type names of a mask, in bit order, each once.
std::u16string MaskNames(uint32_t mask)
{
    // Indexed by bit position; the two adjacent function entries are merged by the check against
    // the last name, so a mask with bits 1 and 2 prints "integer|float" and bits 8 and 9 print
    // "function" once.
    static constexpr std::u16string_view NAMES[] = {
        u"null",     u"integer",  u"float",     u"bool",        u"string", u"table", u"array",    u"userdata",
        u"function", u"function", u"generator", u"userpointer", u"thread", u"class", u"instance", u"weakref"};
    std::u16string names;
    std::u16string_view last;
    for (uint32_t bit = 0; bit < std::size(NAMES); ++bit)
    {
        if (!(mask & (1u << bit)) || NAMES[bit] == last)
            continue;
        if (!names.empty())
            names += u'|';
        names += NAMES[bit];
        last = NAMES[bit];
    }
    return names;
}

// Raises "wrong number of parameters" or "parameter n has an invalid type ..." and
// answers false when the arguments (this first) break the closure's policy.
bool CheckNativeArguments(CThread& thread, const CNativeClosure& closure, std::span<const SValue> arguments)
{
    size_t given = arguments.size();
    // A count of 0 accepts any number, a positive n needs exactly n values counting this, and a
    // negative -n needs at least n, so -2 accepts 2 or more.
    bool bCountFits =
        closure.ParamsCount() == 0 || (closure.ParamsCount() > 0 ? given == size_t(closure.ParamsCount())
                                                                 : given >= size_t(-int64_t(closure.ParamsCount())));
    if (!bCountFits)
        return thread.ThrowText(u"wrong number of parameters");
    // Only arguments that have a mask are checked; any beyond the mask list pass unchecked.
    size_t checked = std::min(given, closure.TypeMasks().size());
    for (size_t i = 0; i < checked; ++i)
    {
        if (closure.TypeMasks()[i] & TypeBit(arguments[i]))
            continue;
        std::u16string message = u"parameter ";
        // Numbered from 1, with this as parameter 1.
        AppendText(message, SValue::FromInteger(int64_t(i + 1)));
        message += u" has an invalid type '";
        message += TypeName(arguments[i]);
        message += u"'; expected '";
        message += MaskNames(closure.TypeMasks()[i]);
        message += u"'";
        return thread.ThrowText(message);
    }
    return true;
}

ECallSetup CallNative(CThread& thread, CNativeClosure& closure, size_t base, uint32_t argumentCount, size_t resultSlot)
{
    // Checked before anything is pushed, so a refused call leaves the frame stack as it was.
    if (thread.m_Frames.size() >= thread.FrameLimit())
        return thread.ThrowText(u"stack overflow"), ECallSetup::Failed;
    if (!CheckNativeArguments(thread, closure, {&thread.m_Stack[base], argumentCount}))
        return ECallSetup::Failed;
    // The frame lets error levels show the native function.
    ++closure.m_RefCount;
    NewFrame(thread, closure, base, base + argumentCount, resultSlot);
    CNativeCall call(thread, closure, base, argumentCount);
    // m_NativeDepth counts the native calls now running on this thread.
    ++thread.m_NativeDepth;
    ENativeResult outcome = closure.Function()(call);
    --thread.m_NativeDepth;
    // The frame and the extra reference go whatever the outcome; on Error the CNativeCall
    // destructor releases any result set before the throw.
    thread.m_Frames.pop_back();
    thread.Machine().Release(&closure);
    if (outcome == ENativeResult::Error)
        return ECallSetup::Failed;
    if (outcome == ENativeResult::Suspend)
    {
        // The value of the wakeup goes where the result of suspend would.
        thread.m_SuspendSlot = resultSlot;
        return ECallSetup::Suspended;
    }
    // Taken out so the destructor of call does not release the reference handed to the slot.
    StoreResult(thread, resultSlot, call.TakeResult());
    return ECallSetup::Done;
}

// Calling a class: a new instance (which locks the class) as this, then its
// constructor, if it has one, whose call gives the instance.
ECallSetup Construct(CThread& thread, size_t calleeSlot, uint32_t argumentCount, size_t resultSlot, bool bEntry)
{
    CMachine& machine = thread.Machine();
    // The class stays in the callee slot until a constructor replaces it there.
    CClass& cls = *static_cast<CClass*>(thread.m_Stack[calleeSlot].m_pObject);
    CInstance* pInstance = CInstance::New(machine, cls);
    if (!pInstance)
        return thread.ThrowText(u"out of memory"), ECallSetup::Failed;
    // The new instance overwrites whatever this the caller put there.
    StoreOwned(thread, calleeSlot + 1, MakeValue(pInstance));
    // Find creates no string; when the name is not interned the class is treated as having no
    // constructor.
    CString* pName = machine.InternSet().Find(u"constructor");
    int32_t member = pName ? cls.FindMember(MakeValue(pName)) : CClass::NO_MEMBER;
    if (member == CClass::NO_MEMBER)
    {
        // Without a constructor only this may be passed.
        if (argumentCount > 1)
            return thread.ThrowText(u"wrong number of parameters"), ECallSetup::Failed;
        // The slot keeps its reference and the result gets a second one.
        AddRef(thread.m_Stack[calleeSlot + 1]);
        StoreResult(thread, resultSlot, thread.m_Stack[calleeSlot + 1]);
        return ECallSetup::Done;
    }
    machine.Assign(thread.m_Stack[calleeSlot], cls.Member(size_t(member)).m_Value);
    const SValue& constructor = thread.m_Stack[calleeSlot];
    if (constructor.m_Tag == ETag::Closure)
    {
        ECallSetup setup = PushClosureFrame(thread, *static_cast<CClosure*>(constructor.m_pObject), calleeSlot + 1,
                                            argumentCount, resultSlot, bEntry);
        // Marking the frame makes its Return give register 0, the instance, and keeps
        // SetUpTailCall from replacing the frame.
        if (setup == ECallSetup::Pushed)
            thread.m_Frames.back().m_bConstructor = true;
        return setup;
    }
    // A non-script constructor runs with NO_RESULT, so its own return value is dropped and, when
    // it finishes, the instance in the this slot is the result.
    ECallSetup setup = SetUpCall(thread, calleeSlot, argumentCount, CThread::NO_RESULT, bEntry);
    if (setup == ECallSetup::Done)
    {
        AddRef(thread.m_Stack[calleeSlot + 1]);
        StoreResult(thread, resultSlot, thread.m_Stack[calleeSlot + 1]);
    }
    return setup;
}

// Calling an object with _call: _call(original this, arguments...) with the object as this.
ECallSetup CallObject(CThread& thread, size_t calleeSlot, uint32_t argumentCount, size_t resultSlot, bool bEntry)
{
    CMachine& machine = thread.Machine();
    SValue method;
    if (!FindMetamethod(machine, thread.m_Stack[calleeSlot], EMetamethod::Call, method))
        return ThrowTypeError(thread, u"cannot call a value of type", thread.m_Stack[calleeSlot]), ECallSetup::Failed;
    AddRef(method);
    // One past the last argument: with calleeSlot 5 and argumentCount 2, slots 5 to 7 are used and
    // slot 8 is added.
    size_t extraSlot = calleeSlot + argumentCount + 1;
    if (!thread.EnsureStack(extraSlot + 1))
    {
        machine.Release(method);
        return ECallSetup::Failed;
    }
    std::vector<SValue>& stack = thread.m_Stack;
    // Shifting the window up by one slot: the object becomes this, the original this the first argument.
    machine.Release(stack[extraSlot]);
    // Plain copies move each reference up one slot without changing counts; method then takes the
    // reference from AddRef.
    for (size_t slot = extraSlot; slot > calleeSlot; --slot)
        stack[slot] = stack[slot - 1];
    stack[calleeSlot] = method;
    // Taken before the call, which may move the stack top.
    bool bBeyondFrame = extraSlot >= thread.StackTop();
    ECallSetup setup = SetUpCall(thread, calleeSlot, argumentCount + 1, resultSlot, bEntry);
    // A pushed frame owns the extra slot; otherwise it must not outlive the call.
    if (setup != ECallSetup::Pushed && bBeyondFrame)
        machine.Assign(stack[extraSlot], SValue());
    return setup;
}

} // namespace

ECallSetup PushClosureFrame(CThread& thread, CClosure& closure, size_t base, uint32_t argumentCount, size_t resultSlot,
                            bool bEntry)
{
    const CPrototype& prototype = closure.Prototype();
    // Arity is checked before depth, so a wrong call reports its parameters even at the frame
    // limit.
    if (!ArityFits(prototype, argumentCount))
        return thread.ThrowText(u"wrong number of parameters"), ECallSetup::Failed;
    if (thread.m_Frames.size() >= thread.FrameLimit())
        return thread.ThrowText(u"stack overflow"), ECallSetup::Failed;
    size_t top = base + prototype.m_RegisterCount;
    // The stack only grows when the frame would pass its current size.
    if (top > thread.m_Stack.size() && !thread.EnsureStack(top))
        return ECallSetup::Failed;
    CMachine& machine = thread.Machine();
    // Missing trailing parameters take the closure's defaults.
    if (argumentCount <= prototype.m_ParameterCount)
    {
        // Defaults cover the last parameters: with 3 parameters and 2 defaults, index 1 maps to
        // Defaults()[0]; a call with this and one argument fills parameters 1 and 2 from
        // Defaults()[0] and [1].
        uint32_t firstDefault = prototype.m_ParameterCount - prototype.m_DefaultCount;
        for (uint32_t parameter = argumentCount - 1; parameter < prototype.m_ParameterCount; ++parameter)
            machine.Assign(thread.m_Stack[base + 1 + parameter], closure.Defaults()[parameter - firstDefault]);
        // The call now counts as having all parameters, so CollectVarargs sees no extras.
        argumentCount = prototype.m_ParameterCount + 1;
    }
    if (prototype.m_bVarargs && !CollectVarargs(thread, base, argumentCount, prototype.m_ParameterCount))
        return ECallSetup::Failed;
    // Registers above the arguments may still hold the caller's dead temporaries.
    SValue* pStack = thread.m_Stack.data();
    ClearRegisters(machine, pStack + base + 1 + prototype.m_ParameterCount + (prototype.m_bVarargs ? 1 : 0),
                   pStack + top);
    // A bound environment replaces the this the caller passed.
    if (closure.HasEnvironment())
        machine.Assign(thread.m_Stack[base], closure.Environment());
    if (prototype.m_bGenerator)
        return MakeGenerator(thread, closure, base, resultSlot);
    PushFrame(thread, closure, base, top, resultSlot, bEntry);
    return ECallSetup::Pushed;
}

ECallSetup SetUpCall(CThread& thread, size_t calleeSlot, uint32_t argumentCount, size_t resultSlot, bool bEntry)
{
    const SValue& callee = thread.m_Stack[calleeSlot];
    switch (callee.m_Tag)
    {
    case ETag::Closure:
        return PushClosureFrame(thread, *static_cast<CClosure*>(callee.m_pObject), calleeSlot + 1, argumentCount,
                                resultSlot, bEntry);
    case ETag::NativeClosure:
        return CallNative(thread, *static_cast<CNativeClosure*>(callee.m_pObject), calleeSlot + 1, argumentCount,
                          resultSlot);
    case ETag::Class:
        return Construct(thread, calleeSlot, argumentCount, resultSlot, bEntry);
    // Any other tag, even null or an integer, is tried through _call, which raises the type error
    // when absent.
    default:
        return CallObject(thread, calleeSlot, argumentCount, resultSlot, bEntry);
    }
}

ECallSetup SetUpTailCall(CThread& thread, size_t calleeSlot, uint32_t argumentCount)
{
    const SValue& callee = thread.m_Stack[calleeSlot];
    // A non-closure runs as an ordinary call whose result goes into calleeSlot; the running frame
    // stays.
    if (callee.m_Tag != ETag::Closure)
        return SetUpCall(thread, calleeSlot, argumentCount, calleeSlot, false);
    CClosure& closure = *static_cast<CClosure*>(callee.m_pObject);
    // A constructor's frame stays: its call must give the new instance.
    if (!ArityFits(closure.Prototype(), argumentCount) || closure.Prototype().m_bGenerator ||
        thread.m_Frames.back().m_bConstructor)
        return SetUpCall(thread, calleeSlot, argumentCount, calleeSlot, false);
    // The callee's this and arguments replace the running frame's registers.
    CMachine& machine = thread.Machine();
    // The callee's slot lies in the frame being cleared, so this reference keeps the closure alive
    // until the new frame holds it.
    ++closure.m_RefCount;
    // Copied because pop_back ends the frame object.
    SFrame old = thread.m_Frames.back();
    thread.m_Frames.pop_back();
    // Closed first so closures over the old locals keep their values before the registers are
    // overwritten.
    thread.m_OpenOuters.CloseFrom(machine, old.m_Base);
    // Sources lie above the destinations, so moving upwards in order never overwrites an unmoved
    // value: base 20 and calleeSlot 24 with 3 values move 25, 26, 27 to 20, 21, 22.
    for (size_t index = 0; index < argumentCount; ++index)
    {
        SValue moved = thread.m_Stack[calleeSlot + 1 + index];
        thread.m_Stack[calleeSlot + 1 + index] = SValue();
        StoreOwned(thread, old.m_Base + index, moved);
    }
    for (size_t slot = old.m_Base + argumentCount; slot < old.m_Top; ++slot)
        if (!thread.m_Stack[slot].IsNull())
            machine.Assign(thread.m_Stack[slot], SValue());
    thread.m_Traps.resize(old.m_TrapBase);
    ReleaseFrame(machine, old);
    // The new frame inherits the result slot and entry flag, so its return lands where the
    // replaced frame's would.
    ECallSetup setup = PushClosureFrame(thread, closure, old.m_Base, argumentCount, old.m_ResultSlot, old.m_bEntry);
    machine.Release(&closure);
    return setup;
}

bool CallValue(CThread& thread, size_t calleeSlot, uint32_t argumentCount, SValue& result)
{
    // As an entry frame its Return ends Execute here; the result lands in the callee slot.
    ECallSetup setup = SetUpCall(thread, calleeSlot, argumentCount, calleeSlot, true);
    if (setup == ECallSetup::Failed)
        return false;
    if (setup == ECallSetup::Pushed && !Execute(thread))
        return false;
    // The reference moves to the caller and the slot is left empty.
    result = thread.m_Stack[calleeSlot];
    thread.m_Stack[calleeSlot] = SValue();
    return true;
}

CNativeCall::~CNativeCall()
{
    // Releases a result no caller took.
    m_Thread.Machine().Release(m_Result);
}

const SValue& CNativeCall::GetArgument(uint32_t index) const
{
    // Index 1 names this at m_Base, 2 the first argument after it.
    return m_Thread.m_Stack[m_Base + index - 1];
}

ENativeResult CNativeCall::Return(const SValue& value)
{
    // A later Return replaces an earlier value.
    m_Thread.Machine().Assign(m_Result, value);
    return ENativeResult::Result;
}

ENativeResult CNativeCall::Throw(const SValue& error)
{
    m_Thread.Throw(error);
    return ENativeResult::Error;
}

ENativeResult CNativeCall::ThrowError(std::u16string_view message)
{
    m_Thread.ThrowText(message);
    return ENativeResult::Error;
}

SValue CNativeCall::TakeResult()
{
    // Ownership moves to the caller, leaving m_Result empty for the destructor.
    SValue result = m_Result;
    m_Result = SValue();
    return result;
}

} // namespace Tessel3D::Squirrel
