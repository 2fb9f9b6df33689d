#include "Objects/Array.h"
#include "Objects/Class.h"
#include "Objects/Closure.h"
#include "Objects/Generator.h"
#include "Objects/Machine.h"
#include "Objects/Outer.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "Objects/WeakRef.h"
#include "VM/DebugHook.h"
#include "VM/Frames.h"
#include "VM/Interpreter.h"
#include "VM/Operations.h"
#include "VM/Values.h"

#include <bit>
#include <utility>

namespace Tessel3D::Squirrel
{

namespace
{

// Drops the top frame: its free variables are closed, then its registers, its
// traps and its references go.
[[gnu::always_inline]] inline void PopFrame(CThread& thread)
{
    // Releasing values runs no script, so the frame stays in place until the end.
    const SFrame& frame = thread.m_Frames.back();
    CMachine& machine = thread.Machine();
    thread.m_OpenOuters.CloseFrom(machine, frame.m_Base);
    ClearRegisters(machine, thread.m_Stack.data() + frame.m_Base, thread.m_Stack.data() + frame.m_Top);
    if (thread.m_Traps.size() > frame.m_TrapBase)
        thread.m_Traps.resize(frame.m_TrapBase);
    ReleaseFrame(machine, frame);
    thread.m_Frames.pop_back();
}

// A new closure of the nested prototype: its free variables found or opened, its
// environment and defaults taken from the registers after target. Inlined into
// both copies of the dispatch loop, which keeps the plain one's code as lean as
// when it was the only one.
[[gnu::always_inline]] inline bool MakeClosure(CThread& thread, const CClosure& running, CPrototype* pPrototype,
                                               size_t target, bool bBound, SValue& result)
{
    CMachine& machine = thread.Machine();
    CClosure* pClosure = CClosure::New(machine, pPrototype);
    if (!pClosure)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pClosure);
    // Its globals live in the thread's root table of now, most often the maker's.
    pClosure->SetRoot(machine, running.RootReference());
    if (thread.RootTable() && !pClosure->SetRootTable(machine, thread.RootTable()))
    {
        machine.Release(pClosure);
        return thread.ThrowText(u"out of memory");
    }
    size_t frameBase = thread.m_Frames.back().m_Base;
    for (size_t index = 0; index < pPrototype->m_Outers.size(); ++index)
    {
        const CPrototype::SOuterSource& source = pPrototype->m_Outers[index];
        COuter* pOuter = source.m_bFromOuter
                             ? &running.Outer(source.m_Index)
                             : thread.m_OpenOuters.Find(machine, &thread.m_Stack, frameBase + source.m_Index);
        if (!pOuter)
        {
            machine.Release(pClosure);
            return thread.ThrowText(u"out of memory");
        }
        pClosure->SetOuter(index, pOuter);
    }
    size_t next = target + 1;
    if (bBound)
        pClosure->SetEnvironment(machine, thread.m_Stack[next++]);
    for (size_t index = 0; index < pPrototype->m_DefaultCount; ++index)
        pClosure->SetDefault(machine, index, thread.m_Stack[next + index]);
    return true;
}

bool NewObject(CThread& thread, SObject* pObject, SValue& result)
{
    if (!pObject)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pObject);
    return true;
}

// One step of foreach: the next key and value of the container after state, or
// false at the end (bDone false means an error was raised). Inlined like MakeClosure.
[[gnu::always_inline]] inline bool IterateStep(CThread& thread, const SValue& container, SValue& state,
                                               const SValue& lastKey, SValue& key, SValue& value, bool& bFailed)
{
    bFailed = false;
    int64_t position = state.IsNull() ? 0 : state.m_Integer;
    switch (container.m_Tag)
    {
    case ETag::Array:
    {
        const CArray& array = *static_cast<const CArray*>(container.m_pObject);
        if (uint64_t(position) >= array.Size())
            return false;
        key = SValue::FromInteger(position);
        value = FetchedValue(array.At(size_t(position)));
        AddRef(value);
        state = SValue::FromInteger(position + 1);
        return true;
    }
    case ETag::String:
    {
        std::u16string_view units = static_cast<const CString*>(container.m_pObject)->Units();
        if (uint64_t(position) >= units.size())
            return false;
        key = SValue::FromInteger(position);
        value = SValue::FromInteger(units[size_t(position)]);
        state = SValue::FromInteger(position + 1);
        return true;
    }
    case ETag::Table:
    {
        const CTable& table = *static_cast<const CTable*>(container.m_pObject);
        uint64_t tableState = uint64_t(position);
        std::optional<uint32_t> number = table.Next(tableState, lastKey);
        if (!number)
            return false;
        const CTable::SEntry& entry = table.Entry(*number);
        key = entry.m_Key;
        value = FetchedValue(entry.m_Value);
        AddRef(key);
        AddRef(value);
        state = SValue::FromInteger(int64_t(tableState));
        return true;
    }
    case ETag::Class:
    case ETag::Instance:
        return IterateMembers(thread, container, state, key, value, bFailed);
    default:
    {
        std::u16string message = u"cannot iterate a '";
        message += TypeName(container);
        message += u"'";
        bFailed = !thread.ThrowText(message);
        return false;
    }
    }
}

// A safe point found the machine's attention flag raised. Kept out of line, so the
// dispatch loop pays only the flag test.
[[gnu::noinline]] bool PassSafePoint(CThread& thread)
{
    return thread.Machine().AtSafePoint() || thread.ThrowText(u"script interrupted");
}

// The operands of an arithmetic or comparison, the right one R[C] or the integer D,
// when both are integers.
[[gnu::always_inline]] inline bool IntegerOperands(const SInstruction& instruction, const SValue* pRegisters,
                                                   int64_t& a, int64_t& b)
{
    const SValue& left = pRegisters[instruction.m_B];
    if (left.m_Tag != ETag::Integer)
        return false;
    a = left.m_Integer;
    if (instruction.m_C == NO_REGISTER)
    {
        b = instruction.m_D;
        return true;
    }
    const SValue& right = pRegisters[instruction.m_C];
    b = right.m_Integer;
    return right.m_Tag == ETag::Integer;
}

// Integer arithmetic with wrap-around; false for a division by zero or overflow,
// which the general path raises.
[[gnu::always_inline]] inline bool IntegerOperation(EOpcode op, int64_t a, int64_t b, int64_t& result)
{
    switch (op)
    {
    case EOpcode::Add:
        result = int64_t(uint64_t(a) + uint64_t(b));
        return true;
    case EOpcode::Sub:
        result = int64_t(uint64_t(a) - uint64_t(b));
        return true;
    case EOpcode::Mul:
        result = int64_t(uint64_t(a) * uint64_t(b));
        return true;
    case EOpcode::Mod:
        if (b <= 0)
            return false;
        result = a % b;
        return true;
    default:
        return false;
    }
}

[[gnu::always_inline]] inline bool IntegerComparison(EOpcode op, int64_t a, int64_t b)
{
    switch (op)
    {
    case EOpcode::Eq:
        return a == b;
    case EOpcode::Ne:
        return a != b;
    case EOpcode::Lt:
        return a < b;
    case EOpcode::Le:
        return a <= b;
    case EOpcode::Gt:
        return a > b;
    default:
        return a >= b;
    }
}

// The right operand of an arithmetic or comparison: R[C], or the integer D.
SValue RightOperand(const SInstruction& instruction, const SValue* pRegisters)
{
    return instruction.m_C == NO_REGISTER ? SValue::FromInteger(instruction.m_D) : pRegisters[instruction.m_C];
}

// A register receives a value that is not counted.
inline void StorePlain(CMachine& machine, SValue& slot, SValue plain)
{
    SValue old = slot;
    slot = plain;
    if (old.IsCounted())
        machine.Release(old);
}

// A read of an existing table slot or array element, without delegation.
const SValue* DirectSlot(const SValue& container, const SValue& key)
{
    if (container.m_Tag == ETag::Table)
        return static_cast<const CTable*>(container.m_pObject)->Get(key);
    if (container.m_Tag != ETag::Array || key.m_Tag != ETag::Integer)
        return nullptr;
    const CArray& array = *static_cast<const CArray*>(container.m_pObject);
    return uint64_t(key.m_Integer) < array.Size() ? &array.At(size_t(key.m_Integer)) : nullptr;
}

// The fast paths of names and methods found in a table's own slots: in a table's
// method its fields, and a method call on a table. Kept out of line, so the
// dispatch loop's code stays as it is for everything else.
[[gnu::noinline]] bool RunOwnSlotPath(CMachine& machine, const SInstruction& instruction, SValue* pRegisters,
                                      const CPrototype& prototype)
{
    const SValue& name = prototype.m_Literals[size_t(instruction.m_D)];
    SValue& target = pRegisters[instruction.m_A];
    switch (instruction.m_Op)
    {
    case EOpcode::GetName:
        if (const SValue* pSlot = DirectSlot(pRegisters[0], name))
        {
            machine.Assign(target, FetchedValue(*pSlot));
            return true;
        }
        return false;
    case EOpcode::SetName:
        return pRegisters[0].m_Tag == ETag::Table &&
               static_cast<CTable*>(pRegisters[0].m_pObject)->Set(machine, name, target);
    default:
    {
        // PrepCallK: the object goes to R[A+1] first, since R[A] may be its register.
        const SValue& object = pRegisters[instruction.m_B];
        const SValue* pSlot = DirectSlot(object, name);
        if (!pSlot)
            return false;
        machine.Assign(pRegisters[instruction.m_A + 1], object);
        machine.Assign(target, FetchedValue(*pSlot));
        return true;
    }
    }
}

// The common cases of the frequent instructions, which cannot fail, call out or need
// a safe point: integer arithmetic and comparisons, moves, forward jumps and backward
// ones while nothing needs attention, existing table slots and array elements. A
// comparison followed by a conditional jump on its result takes the jump at once.
// False leaves the instruction to the general path, with nothing done.
[[gnu::always_inline]] inline bool RunFastPath(CMachine& machine, const SInstruction& instruction,
                                               const SInstruction* pCode, uint32_t& pc, SValue* pRegisters,
                                               const CClosure& closure)
{
    SValue& target = pRegisters[instruction.m_A];
    switch (instruction.m_Op)
    {
    case EOpcode::LoadInt:
        StorePlain(machine, target, SValue::FromInteger(instruction.m_D));
        return true;
    case EOpcode::Move:
        machine.Assign(target, pRegisters[instruction.m_B]);
        return true;
    case EOpcode::LoadK:
        machine.Assign(target, closure.Prototype().m_Literals[size_t(instruction.m_D)]);
        return true;
    case EOpcode::GetOuter:
        machine.Assign(target, closure.Outer(size_t(instruction.m_D)).Value());
        return true;
    case EOpcode::Add:
    case EOpcode::Sub:
    case EOpcode::Mul:
    case EOpcode::Mod:
    {
        int64_t left, right, result;
        if (!IntegerOperands(instruction, pRegisters, left, right) ||
            !IntegerOperation(instruction.m_Op, left, right, result))
            return false;
        StorePlain(machine, target, SValue::FromInteger(result));
        return true;
    }
    case EOpcode::Eq:
    case EOpcode::Ne:
    case EOpcode::Lt:
    case EOpcode::Le:
    case EOpcode::Gt:
    case EOpcode::Ge:
    {
        int64_t left, right;
        if (!IntegerOperands(instruction, pRegisters, left, right))
            return false;
        bool bResult = IntegerComparison(instruction.m_Op, left, right);
        StorePlain(machine, target, SValue::FromBool(bResult));
        const SInstruction& next = pCode[pc];
        if ((next.m_Op == EOpcode::JFalse || next.m_Op == EOpcode::JTrue) && next.m_A == instruction.m_A &&
            (next.m_D >= 0 || !machine.NeedsAttention()))
            pc += 1 + (bResult == (next.m_Op == EOpcode::JTrue) ? uint32_t(next.m_D) : 0);
        return true;
    }
    case EOpcode::Jmp:
        if (instruction.m_D < 0 && machine.NeedsAttention())
            return false;
        pc += uint32_t(instruction.m_D);
        return true;
    case EOpcode::JTrue:
    case EOpcode::JFalse:
        if (instruction.m_D < 0 && machine.NeedsAttention())
            return false;
        if (IsTruthy(target) == (instruction.m_Op == EOpcode::JTrue))
            pc += uint32_t(instruction.m_D);
        return true;
    case EOpcode::Get:
    case EOpcode::GetK:
    {
        const SValue& key = instruction.m_Op == EOpcode::Get ? pRegisters[instruction.m_C]
                                                             : closure.Prototype().m_Literals[size_t(instruction.m_D)];
        if (const SValue* pSlot = DirectSlot(pRegisters[instruction.m_B], key))
        {
            machine.Assign(target, FetchedValue(*pSlot));
            return true;
        }
        return false;
    }
    case EOpcode::GetName:
    case EOpcode::SetName:
    case EOpcode::PrepCallK:
        return RunOwnSlotPath(machine, instruction, pRegisters, closure.Prototype());
    case EOpcode::SetK:
        return target.m_Tag == ETag::Table &&
               static_cast<CTable*>(target.m_pObject)
                   ->Set(machine, closure.Prototype().m_Literals[size_t(instruction.m_D)], pRegisters[instruction.m_C]);
    case EOpcode::Set:
    {
        const SValue& key = pRegisters[instruction.m_B];
        if (target.m_Tag == ETag::Table)
            return static_cast<CTable*>(target.m_pObject)->Set(machine, key, pRegisters[instruction.m_C]);
        if (target.m_Tag != ETag::Array || key.m_Tag != ETag::Integer)
            return false;
        CArray& array = *static_cast<CArray*>(target.m_pObject);
        if (uint64_t(key.m_Integer) >= array.Size())
            return false;
        array.Set(machine, size_t(key.m_Integer), pRegisters[instruction.m_C]);
        return true;
    }
    default:
        return false;
    }
}

enum class ELoopEnd : uint8_t
{
    Returned, // the entry frame returned, or the thread suspended
    Failed,
    HookChanged, // the other loop is to go on: a debug hook came or went
};

// The dispatch loop, instrumented for the debug hook when bHooked. The loop without
// it checks for a new hook only after a native function returns, which is how
// setdebughook is reached (a hook set inside a metamethod is seen at the next one).
// The hooked loop runs tail calls as plain calls, so the hook sees every frame.
template <bool bHooked> ELoopEnd RunLoop(CThread& thread, size_t entryFrame, bool bThrow)
{
    CMachine& machine = thread.Machine();
    std::vector<SValue>& stack = thread.m_Stack;
    const size_t entryTraps = thread.m_Frames[entryFrame].m_TrapBase;
    // Counts nesting, so suspend can tell whether a native call lies in between.
    struct SDepth
    {
        explicit SDepth(uint32_t& depth) : m_Depth(++depth) {}
        ~SDepth() { --m_Depth; }
        uint32_t& m_Depth;
    } depth(thread.m_ExecuteDepth);

    const CClosure* pClosure = nullptr;
    const CPrototype* pPrototype = nullptr;
    size_t base = 0;
    uint32_t pc = 0;
    // Where the running code and registers are, kept at hand for the fast paths.
    // Anything on the general path may grow the stack, so the registers are found
    // again after each of its instructions.
    const SInstruction* pCode = nullptr;
    SValue* pRegisters = nullptr;
    [[maybe_unused]] CLineTracker lines;
    auto loadFrame = [&]
    {
        const SFrame& frame = thread.m_Frames.back();
        pClosure = static_cast<CClosure*>(frame.m_pCallee);
        pPrototype = &pClosure->Prototype();
        base = frame.m_Base;
        pc = frame.m_Pc;
        pCode = pPrototype->m_Code.data();
        pRegisters = stack.data() + base;
        if constexpr (bHooked)
            lines.Enter(*pPrototype, pc);
    };
    auto reg = [&](uint8_t index) -> SValue& { return stack[base + index]; };
    auto literal = [&](int32_t index) -> const SValue& { return pPrototype->m_Literals[size_t(index)]; };
    auto store = [&](uint8_t index, SValue owned) { StoreOwned(thread, base + index, owned); };
    auto right = [&](const SInstruction& instruction) { return RightOperand(instruction, stack.data() + base); };
    // Calls and backward jumps are the safe points: every loop and every recursion
    // passes one.
    auto jump = [&](int32_t offset)
    {
        pc += uint32_t(offset);
        return offset >= 0 || !machine.NeedsAttention() || PassSafePoint(thread);
    };

    // An error: continue at the innermost trap of this Execute (true), or leave it.
    // An interrupt passes every trap.
    auto catchError = [&]
    {
        if (thread.m_Traps.size() <= entryTraps || machine.IsInterrupting())
        {

            while (thread.m_Frames.size() > entryFrame)
                PopFrame(thread);
            return false;
        }
        STrap trap = thread.m_Traps.back();
        thread.m_Traps.pop_back();
        while (thread.m_Frames.size() - 1 > trap.m_FrameIndex)
            PopFrame(thread);
        // The locals of the try block are gone; the catch reuses their registers.
        thread.m_OpenOuters.CloseFrom(machine, trap.m_ErrorSlot);
        machine.Assign(stack[trap.m_ErrorSlot], thread.LastError());
        thread.m_Frames.back().m_Pc = trap.m_HandlerPc;
        loadFrame();
        return true;
    };
    // A generator's frame was put back on the stack: it runs from here.
    auto enterResumed = [&]
    {
        loadFrame();
        if constexpr (bHooked)
            return CallDebugHook(thread, EHookEvent::Call);
        return true;
    };

    loadFrame();
    if (bThrow && !catchError())
        return ELoopEnd::Failed;
    for (;;)
    {
        if constexpr (bHooked)
        {
            if (!thread.IsHooked())
            {
                thread.m_Frames.back().m_Pc = pc;
                return ELoopEnd::HookChanged;
            }
            // The frame's pc names the instruction after the reported one, as while it runs.
            if (lines.StartsLine(*pPrototype, pc))
            {
                thread.m_Frames.back().m_Pc = pc + 1;
                if (!CallDebugHook(thread, EHookEvent::Line) && !catchError())
                    return ELoopEnd::Failed;
                pRegisters = stack.data() + base;
            }
        }
        // The frame holds the running closure, so its code stays while the
        // instruction runs, up to a return or tail call that pops the frame.
        const SInstruction& instruction = pCode[pc++];
        if (!bHooked && RunFastPath(machine, instruction, pCode, pc, pRegisters, *pClosure))
            continue;
        // Kept current so an error raised now records where it happened.
        thread.m_Frames.back().m_Pc = pc;
        const uint8_t a = instruction.m_A;
        SValue result;
        bool bOk = true;
        // Stores the result of an operation that succeeded into R[A].
        auto storeResult = [&](bool bDone)
        {
            if (bDone)
                store(a, result);
            return bDone;
        };
        switch (instruction.m_Op)
        {
        case EOpcode::LoadNull:
            store(a, SValue());
            break;
        case EOpcode::LoadBool:
            store(a, SValue::FromBool(instruction.m_B != 0));
            break;
        case EOpcode::LoadInt:
            store(a, SValue::FromInteger(instruction.m_D));
            break;
        case EOpcode::LoadFloat:
            store(a, SValue::FromFloat(std::bit_cast<float>(instruction.m_D)));
            break;
        case EOpcode::LoadK:
            machine.Assign(reg(a), literal(instruction.m_D));
            break;
        case EOpcode::Move:
            machine.Assign(reg(a), reg(instruction.m_B));
            break;
        case EOpcode::LoadRoot:
            if (CTable* pRoot = thread.RunningRoot())
                machine.Assign(reg(a), MakeValue(pRoot));
            else
                store(a, SValue());
            break;
        case EOpcode::GetName:
            bOk = storeResult(GetName(thread, reg(0), literal(instruction.m_D), result));
            break;
        case EOpcode::SetName:
            bOk = SetName(thread, reg(0), literal(instruction.m_D), reg(a));
            break;
        case EOpcode::Get:
            bOk = storeResult(GetSlot(thread, reg(instruction.m_B), reg(instruction.m_C), result));
            break;
        case EOpcode::GetK:
            bOk = storeResult(GetSlot(thread, reg(instruction.m_B), literal(instruction.m_D), result));
            break;
        case EOpcode::Set:
            bOk = SetSlot(thread, reg(a), reg(instruction.m_B), reg(instruction.m_C));
            break;
        case EOpcode::SetK:
            bOk = SetSlot(thread, reg(a), literal(instruction.m_D), reg(instruction.m_C));
            break;
        case EOpcode::NewSlot:
            bOk = NewSlot(thread, reg(a), reg(instruction.m_B), reg(instruction.m_C));
            break;
        case EOpcode::Delete:
            bOk = storeResult(DeleteSlot(thread, reg(instruction.m_B), reg(instruction.m_C), result));
            break;
        case EOpcode::Add:
            // s += x on strings: only these results get room to grow in place.
            if (a == instruction.m_B && instruction.m_C != NO_REGISTER && reg(a).m_Tag == ETag::String &&
                reg(instruction.m_C).m_Tag == ETag::String)
            {
                bool bInPlace = false;
                bOk = AppendString(thread, reg(a), reg(instruction.m_C), result, bInPlace);
                if (bOk && !bInPlace)
                    store(a, result);
                break;
            }
            [[fallthrough]];
        case EOpcode::Sub:
        case EOpcode::Mul:
        case EOpcode::Div:
        case EOpcode::Mod:
        case EOpcode::BAnd:
        case EOpcode::BOr:
        case EOpcode::BXor:
        case EOpcode::Shl:
        case EOpcode::Shr:
        case EOpcode::UShr:
            bOk = storeResult(Arithmetic(thread, instruction.m_Op, reg(instruction.m_B), right(instruction), result));
            break;
        case EOpcode::Unm:
            bOk = storeResult(Negate(thread, reg(instruction.m_B), result));
            break;
        case EOpcode::Not:
            store(a, SValue::FromBool(!IsTruthy(reg(instruction.m_B))));
            break;
        case EOpcode::BNot:
            bOk = storeResult(BitNot(thread, reg(instruction.m_B), result));
            break;
        case EOpcode::Eq:
        case EOpcode::Ne:
            store(a, SValue::FromBool(AreEqual(reg(instruction.m_B), right(instruction)) ==
                                      (instruction.m_Op == EOpcode::Eq)));
            break;
        case EOpcode::Lt:
        case EOpcode::Le:
        case EOpcode::Gt:
        case EOpcode::Ge:
            bOk = storeResult(Ordering(thread, instruction.m_Op, reg(instruction.m_B), right(instruction), result));
            break;
        case EOpcode::Cmp3:
            bOk = storeResult(ThreeWay(thread, reg(instruction.m_B), right(instruction), result));
            break;
        case EOpcode::In:
        {
            bool bFound = false;
            bOk = HasSlot(thread, reg(instruction.m_C), reg(instruction.m_B), bFound);
            if (bOk)
                store(a, SValue::FromBool(bFound));
            break;
        }
        case EOpcode::TypeOf:
            bOk = storeResult(TypeOfValue(thread, reg(instruction.m_B), result));
            break;
        case EOpcode::Jmp:
            bOk = jump(instruction.m_D);
            break;
        case EOpcode::JTrue:
        case EOpcode::JFalse:
            if (IsTruthy(reg(a)) == (instruction.m_Op == EOpcode::JTrue))
                bOk = jump(instruction.m_D);
            break;
        case EOpcode::PrepCall:
        case EOpcode::PrepCallK:
        {
            // The object is held first: the method's register may be the object's.
            SValue object = reg(instruction.m_B);
            AddRef(object);
            bOk = GetSlot(thread, object,
                          instruction.m_Op == EOpcode::PrepCall ? reg(instruction.m_C) : literal(instruction.m_D),
                          result);
            if (bOk)
            {
                store(a, result);
                store(uint8_t(a + 1), object);
            }
            else
                machine.Release(object);
            break;
        }
        case EOpcode::PrepCallName:
            bOk = GetName(thread, reg(0), literal(instruction.m_D), result);
            if (bOk)
            {
                store(a, result);
                machine.Assign(reg(uint8_t(a + 1)), reg(0));
            }
            break;
        case EOpcode::Call:
        case EOpcode::TailCall:
        {
            if (machine.NeedsAttention() && !PassSafePoint(thread))
            {
                bOk = false;
                break;
            }
            if (instruction.m_D)
                machine.Assign(reg(uint8_t(a + 1)), reg(0));
            size_t resultSlot = instruction.m_C == NO_REGISTER ? CThread::NO_RESULT : base + instruction.m_C;
            const SValue& callee = reg(a);
            ECallSetup setup =
                instruction.m_Op == EOpcode::TailCall && !bHooked ? SetUpTailCall(thread, base + a, instruction.m_B)
                : callee.m_Tag == ETag::Closure ? CallClosure(thread, *static_cast<CClosure*>(callee.m_pObject),
                                                              base + a + 1, instruction.m_B, resultSlot)
                                                : SetUpCall(thread, base + a, instruction.m_B, resultSlot, false);
            bOk = setup != ECallSetup::Failed;
            if (setup == ECallSetup::Pushed)
            {
                loadFrame();
                if constexpr (bHooked)
                    bOk = CallDebugHook(thread, EHookEvent::Call);
            }
            else if (setup == ECallSetup::Suspended)
                return ELoopEnd::Returned;
            else if (!bHooked && setup == ECallSetup::Done && thread.IsHooked())
                return ELoopEnd::HookChanged;
            break;
        }
        case EOpcode::Return:
        {
            if constexpr (bHooked)
                if (!CallDebugHook(thread, EHookEvent::Return))
                {
                    bOk = false;
                    break;
                }
            const SFrame& frame = thread.m_Frames.back();
            // A constructor's call gives the new instance, whatever it returns.
            SValue value = frame.m_bConstructor ? reg(0) : instruction.m_B ? reg(a) : SValue();
            AddRef(value);
            const bool bForeach = frame.m_bForeach;
            const bool bEntry = frame.m_bEntry;
            const uint32_t foreachExitPc = frame.m_ForeachExitPc;
            const size_t resultSlot = frame.m_ResultSlot;
            PopFrame(thread);
            if (bForeach)
            {
                // A generator that ends ends the foreach; what it returns is dropped.
                machine.Release(value);
                thread.m_Frames.back().m_Pc = foreachExitPc;
            }
            else if (resultSlot == CThread::NO_RESULT)
                machine.Release(value);
            else
                machine.Release(std::exchange(stack[resultSlot], value));
            if (bEntry)
                return ELoopEnd::Returned;
            loadFrame();
            break;
        }
        case EOpcode::Closure:
            bOk = storeResult(MakeClosure(thread, *pClosure, pPrototype->m_Functions[size_t(instruction.m_D)], base + a,
                                          instruction.m_B != 0, result));
            break;
        case EOpcode::GetOuter:
            machine.Assign(reg(a), pClosure->Outer(size_t(instruction.m_D)).Value());
            break;
        case EOpcode::SetOuter:
            machine.Assign(pClosure->Outer(size_t(instruction.m_D)).Value(), reg(a));
            break;
        case EOpcode::Close:
            thread.m_OpenOuters.CloseFrom(machine, base + a);
            break;
        case EOpcode::NewTable:
            bOk = storeResult(NewObject(thread, CTable::New(machine, uint32_t(instruction.m_D)), result));
            break;
        case EOpcode::NewArray:
            bOk = storeResult(NewObject(thread, CArray::New(machine, 0), result));
            break;
        case EOpcode::Append:
            bOk = static_cast<CArray*>(reg(a).m_pObject)->Append(machine, reg(instruction.m_B)) ||
                  thread.ThrowText(u"out of memory");
            break;
        case EOpcode::PushTrap:
            thread.m_Traps.push_back({thread.m_Frames.size() - 1, base + a, pc + uint32_t(instruction.m_D)});
            break;
        case EOpcode::PopTrap:
            thread.m_Traps.resize(thread.m_Traps.size() - instruction.m_B);
            break;
        case EOpcode::Throw:
            bOk = thread.Throw(reg(a));
            break;
        case EOpcode::Foreach:
        {
            if (reg(a).m_Tag == ETag::Generator)
            {
                // Each iteration resumes the generator; its yields come back here.
                CGenerator& generator = *static_cast<CGenerator*>(reg(a).m_pObject);
                if (generator.State() == EGeneratorState::Dead)
                {
                    pc += uint32_t(instruction.m_D);
                    break;
                }
                int64_t count = reg(uint8_t(a + 1)).IsNull() ? 0 : reg(uint8_t(a + 1)).m_Integer;
                store(instruction.m_B, SValue::FromInteger(count));
                store(uint8_t(a + 1), SValue::FromInteger(count + 1));
                bOk = ResumeGenerator(thread, generator, base + instruction.m_B + 1, true,
                                      pc + uint32_t(instruction.m_D));
                if (bOk)
                    bOk = enterResumed();
                break;
            }
            SValue key;
            SValue value;
            bool bFailed = false;
            SValue state = reg(uint8_t(a + 1));
            if (IterateStep(thread, reg(a), state, reg(instruction.m_B), key, value, bFailed))
            {
                store(uint8_t(a + 1), state);
                store(instruction.m_B, key);
                store(uint8_t(instruction.m_B + 1), value);
            }
            else if (bFailed)
                bOk = false;
            else
                pc += uint32_t(instruction.m_D);
            break;
        }
        case EOpcode::Clone:
            bOk = storeResult(CloneValue(thread, reg(instruction.m_B), result));
            break;
        case EOpcode::NewClass:
            bOk = storeResult(NewClass(thread, instruction.m_B == NO_REGISTER ? nullptr : &reg(instruction.m_B),
                                       instruction.m_C == NO_REGISTER ? SValue() : reg(instruction.m_C), result));
            break;
        case EOpcode::NewMember:
            bOk = NewMember(thread, reg(a), reg(instruction.m_B), reg(instruction.m_C),
                            reg(uint8_t(instruction.m_C + 1)), instruction.m_D != 0, true);
            break;
        case EOpcode::InstanceOf:
            store(a, SValue::FromBool(IsInstanceOf(reg(instruction.m_B), reg(instruction.m_C))));
            break;
        case EOpcode::LoadBase:
            if (CClass* pBase = static_cast<CClosure*>(thread.m_Frames.back().m_pCallee)->OwnerBase())
                machine.Assign(reg(a), MakeValue(pBase));
            else
                store(a, SValue());
            break;
        case EOpcode::Yield:
        {
            if constexpr (bHooked)
                if (!CallDebugHook(thread, EHookEvent::Return))
                {
                    bOk = false;
                    break;
                }
            SValue value = instruction.m_B ? reg(a) : SValue();
            AddRef(value);
            YieldGenerator(thread, value);
            loadFrame();
            break;
        }
        case EOpcode::Resume:
        {
            const SValue& target = reg(instruction.m_B);
            if (target.m_Tag != ETag::Generator)
                bOk = ThrowTypeError(thread, u"cannot resume a", target);
            else
                bOk = ResumeGenerator(thread, *static_cast<CGenerator*>(target.m_pObject), base + a, false, 0);
            if (bOk)
                bOk = enterResumed();
            break;
        }
        }
        pRegisters = stack.data() + base;
        if (!bOk && !catchError())
            return ELoopEnd::Failed;
    }
}

// Runs the loop that fits the thread's hook, and the other one when that changes.
bool Run(CThread& thread, size_t entryFrame, bool bThrow, bool bNewCall)
{
    // The call event of a new frame; the interrupt that may stop the hook is
    // raised where the frame starts.
    if (bNewCall && thread.IsHooked() && !CallDebugHook(thread, EHookEvent::Call))
        bThrow = true;
    for (;;)
    {
        ELoopEnd end =
            thread.IsHooked() ? RunLoop<true>(thread, entryFrame, bThrow) : RunLoop<false>(thread, entryFrame, bThrow);
        if (end != ELoopEnd::HookChanged)
            return end == ELoopEnd::Returned;
        bThrow = false;
    }
}

} // namespace

bool Execute(CThread& thread)
{
    return Run(thread, thread.m_Frames.size() - 1, false, true);
}

bool ExecuteFrom(CThread& thread, size_t entryFrame, bool bThrow)
{
    return Run(thread, entryFrame, bThrow, false);
}

} // namespace Tessel3D::Squirrel
