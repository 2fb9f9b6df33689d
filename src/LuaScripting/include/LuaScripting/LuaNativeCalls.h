#pragma once
// Call states reused from one native call to the next, one per nesting level (a
// native function may call back into Lua, which calls native code again). Reusing
// them keeps the argument and result lists' storage, and their number values go
// back to the value pool, so a call from Lua into a reflected function allocates
// little beyond what the native function itself creates.

#include "Engine/NativeState.h"
#include "Engine/ScriptingVM.h"
#include "LuaScripting/LuaValuePool.h"

#include <memory>
#include <vector>

namespace Tessel3D
{

class CLuaNativeCalls
{
public:
    // The state for the next nesting level, set up as a fresh one would be for a
    // call from the environment (null: no script is running).
    CNativeState& Enter(CScriptingHost* pHost, CScriptEnvironment* pCaller, CBaseObject* pThis)
    {
        if (m_Depth == m_States.size()) [[unlikely]]
            m_States.push_back(std::make_unique<CNativeState>(pHost));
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
        state.m_RVal.Clear();
        state.m_bHasError = false;
        state.m_pThis = nullptr;
    }

    CLuaValuePool& GetValuePool() { return m_ValuePool; }

private:
    CLuaValuePool m_ValuePool;
    std::vector<std::unique_ptr<CNativeState>> m_States;
    size_t m_Depth = 0;
};

// Enters a level for the lifetime of the scope.
class CLuaNativeCallScope
{
public:
    CLuaNativeCallScope(CLuaNativeCalls& calls, CScriptingHost* pHost, CScriptEnvironment* pCaller, CBaseObject* pThis)
        : m_Calls(calls), m_State(calls.Enter(pHost, pCaller, pThis))
    {
    }
    CLuaNativeCallScope(const CLuaNativeCallScope&) = delete;
    CLuaNativeCallScope& operator=(const CLuaNativeCallScope&) = delete;
    ~CLuaNativeCallScope() { m_Calls.Leave(); }

    CNativeState& GetState() const { return m_State; }

private:
    CLuaNativeCalls& m_Calls;
    CNativeState& m_State;
};

} // namespace Tessel3D
