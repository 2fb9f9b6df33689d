/*
 * Turns tables of native entries into closures and stores each one, or a single value, under a
 * UTF-16 key converted from its UTF-8 name.
 */
#include "Library/Registration.h"

#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"

#include "Engine/Text.h"

#include <cassert>

namespace Tessel3D::Squirrel
{

bool RegisterValue(CThread& thread, CTable& target, const char* pName, const SValue& value)
{
    CMachine& machine = thread.Machine();
    CString* pKey = CString::New(machine, Utf8ToUtf16(pName));
    if (!pKey)
        return false;
    bool bAdded = target.NewSlot(machine, MakeValue(pKey), value) == ESlotResult::Done;
    // The key is released on both paths, whether or not the slot was added.
    machine.Release(pKey);
    return bAdded;
}

bool RegisterFunctions(CThread& thread, CTable& target, std::span<const SNativeEntry> entries)
{
    CMachine& machine = thread.Machine();
    for (const SNativeEntry& entry : entries)
    {
        CNativeClosure* pClosure = CNativeClosure::New(machine, entry.m_pFunction, Utf8ToUtf16(entry.m_pName));
        // Registration stops at the first refusal, and entries already registered stay in the
        // table.
        if (!pClosure)
            return false;
        // A null mask with count 0 installs no check, while a null mask with a nonzero count
        // passes an empty mask with that count.
        if (entry.m_pTypeMask || entry.m_ParamsCount != 0)
        {
            [[maybe_unused]] bool bValidMask =
                pClosure->SetParamsCheck(entry.m_ParamsCount, entry.m_pTypeMask ? entry.m_pTypeMask : "");
            // Only builds without NDEBUG check the mask's form; elsewhere the result is ignored.
            assert(bValidMask && "a library entry has a malformed type mask");
        }
        bool bAdded = RegisterValue(thread, target, entry.m_pName, MakeValue(pClosure));
        machine.Release(pClosure);
        if (!bAdded)
            return false;
    }
    return true;
}

} // namespace Tessel3D::Squirrel
