#pragma once
// Call states reused from one native call to the next, one per nesting level (a
// native function may call back into a script, which calls native code again).
// Reusing them keeps the argument and result lists' storage, and their number
// values go back to the value pool that both lists draw from, so a call from a
// script into a reflected function allocates little beyond what the native
// function itself creates.

#include "Engine/NativeState.h"
#include "Engine/ScriptingVM.h"
#include "Engine/ValuePool.h"

#include <memory>
#include <vector>

namespace Tessel3D
{

class CNativeCalls
{
public:
    // The state for the next nesting level, set up as a fresh one would be for a
    // call from the environment (null: no script is running).
    CNativeState& Enter(CScriptingHost* pHost, CScriptEnvironment* pCaller, CBaseObject* pThis)
    {
        if (m_Depth == m_States.size()) [[unlikely]]
        {
            m_States.push_back(std::make_unique<CNativeState>(pHost));
            m_States.back()->m_RVal.SetValuePool(&m_ValuePool);
        }
        CNativeState& state = *m_States[m_Depth++];
        state.m_pHost = pHost;
        state.m_pResource = pCaller ? pCaller->GetOwner() : nullptr;
        state.m_pEnvironment = pCaller;
        state.m_pThis = pThis;
        return state;
    }

    // Empties the innermost state and leaves its level.
    void Leave()
    {
        CNativeState& state = *m_States[--m_Depth];
        m_ValuePool.Recycle(state.m_Arguments);
        m_ValuePool.Recycle(state.m_RVal);
        state.m_bHasError = false;
        state.m_pThis = nullptr;
    }

    CValuePool& GetValuePool() { return m_ValuePool; }

private:
    CValuePool m_ValuePool;
    std::vector<std::unique_ptr<CNativeState>> m_States;
    size_t m_Depth = 0;
};

// Enters a level for the lifetime of the scope.
class CNativeCallScope
{
public:
    CNativeCallScope(CNativeCalls& calls, CScriptingHost* pHost, CScriptEnvironment* pCaller, CBaseObject* pThis)
        : m_Calls(calls), m_State(calls.Enter(pHost, pCaller, pThis))
    {
    }
    CNativeCallScope(const CNativeCallScope&) = delete;
    CNativeCallScope& operator=(const CNativeCallScope&) = delete;
    ~CNativeCallScope() { m_Calls.Leave(); }

    CNativeState& GetState() const { return m_State; }

private:
    CNativeCalls& m_Calls;
    CNativeState& m_State;
};

} // namespace Tessel3D
