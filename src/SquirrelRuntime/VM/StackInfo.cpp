/*
 * Builds the tables that script-level stack queries return. GetStackInfos picks a frame counting
 * from the innermost, describes it through DescribeFrame, and fills a {func, src, line, locals}
 * table through PutNamed and PutNamedText, which create the string keys. FillLocals adds the
 * frame's live named locals and its closure's free variables, and FunctionAtLevel reads only the
 * callee of a level.
 */
#include "VM/StackInfo.h"

#include "Objects/Closure.h"
#include "Objects/Machine.h"
#include "Objects/Outer.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"

#include <string_view>

namespace Tessel3D::Squirrel
{

bool PutNamed(CMachine& machine, CTable& table, std::u16string_view key, const SValue& value)
{
    // The key string is made for this one insertion, and the local reference is dropped afterwards
    // whether or not NewSlot added the slot.
    CString* pKey = CString::New(machine, key);
    if (!pKey)
        return false;
    bool bDone = table.NewSlot(machine, MakeValue(pKey), value) == ESlotResult::Done;
    machine.Release(pKey);
    return bDone;
}

bool PutNamedText(CMachine& machine, CTable& table, std::u16string_view key, std::u16string_view text)
{
    // An empty text stores null, so an unnamed function reports func as null.
    if (text.empty())
        return PutNamed(machine, table, key, SValue());
    CString* pText = CString::New(machine, text);
    if (!pText)
        return false;
    bool bDone = PutNamed(machine, table, key, MakeValue(pText));
    machine.Release(pText);
    return bDone;
}

namespace
{

bool FillLocals(CThread& thread, const SFrame& frame, CTable& locals)
{
    // A native frame has no local ranges or named outers, so its locals table stays empty.
    if (frame.m_pCallee->m_Tag != ETag::Closure)
        return true;
    CMachine& machine = thread.Machine();
    const CClosure& closure = *static_cast<const CClosure*>(frame.m_pCallee);
    const CPrototype& prototype = closure.Prototype();
    // The stored pc is stepped back by one (kept at 0), and a local is live when its half-open
    // range holds that pc: m_Pc 5 tests 4, so a range [2, 5) counts and [5, 9) does not.
    uint32_t pc = frame.m_Pc == 0 ? 0 : frame.m_Pc - 1;
    for (const CPrototype::SLocalRange& range : prototype.m_LocalRanges)
        if (range.m_FirstPc <= pc && pc < range.m_EndPc &&
            !PutNamed(machine, locals, range.m_Name, thread.m_Stack[frame.m_Base + range.m_Register]))
            return false;
    for (size_t index = 0; index < closure.OuterCount(); ++index)
        if (!PutNamed(machine, locals, prototype.m_Outers[index].m_Name, closure.Outer(index).Value()))
            return false;
    return true;
}

} // namespace

bool GetStackInfos(CThread& thread, size_t level, SValue& result)
{
    result = SValue();
    if (level >= thread.m_Frames.size())
        return true;
    CMachine& machine = thread.Machine();
    // Level 0 is the last frame, so with 3 frames level 2 reads m_Frames[0].
    const SFrame& frame = thread.m_Frames[thread.m_Frames.size() - 1 - level];
    SStackLevel described = DescribeFrame(frame);
    CTable* pInfos = CTable::New(machine, 4);
    CTable* pLocals = CTable::New(machine);
    bool bDone = pInfos && pLocals && PutNamedText(machine, *pInfos, u"func", described.m_Function) &&
                 PutNamedText(machine, *pInfos, u"src", described.m_Source) &&
                 PutNamed(machine, *pInfos, u"line", SValue::FromInteger(described.m_Line)) &&
                 FillLocals(thread, frame, *pLocals) && PutNamed(machine, *pInfos, u"locals", MakeValue(pLocals));
    if (pLocals)
        machine.Release(pLocals);
    if (!bDone)
    {
        if (pInfos)
            machine.Release(pInfos);
        // Every failure, including NewSlot refusing a slot, is reported as out of memory, after
        // the local references are dropped.
        return thread.ThrowText(u"out of memory");
    }
    result = MakeValue(pInfos);
    return true;
}

SValue FunctionAtLevel(const CThread& thread, size_t level)
{
    if (level >= thread.m_Frames.size())
        return SValue();
    return MakeValue(thread.m_Frames[thread.m_Frames.size() - 1 - level].m_pCallee);
}

} // namespace Tessel3D::Squirrel
