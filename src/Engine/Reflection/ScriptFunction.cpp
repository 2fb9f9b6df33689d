/*
 * Helpers behind ScriptFunction: counting required arguments from a mask, a thunk that runs a
 * CFunction as a script callback, and dispatch to module callbacks.
 */
#include "Engine/NativeState.h"
#include "Engine/Reflection.h"
#include "Modules/ModuleCalls.h"

namespace Tessel3D
{

int GetRequiredArgumentCount(std::string_view mask)
{
    int count = 0;
    for (char letter : mask)
    {
        // Letters after '|' or '*' are optional, and 't' is never counted, e.g. "tx|x" gives 1.
        if (letter == '|' || letter == '*')
            break;
        if (letter != 't')
            ++count;
    }
    return count;
}

bool CallFunctionThunk(CNativeState& state, int, void* pFunction)
{
    if (!static_cast<CFunction*>(pFunction)->Call(&state.m_Arguments, &state.m_RVal))
        return state.SetError("Function call failed");
    return true;
}

bool ScriptFunction::InvokeModuleCallback(CNativeState& state, int argumentCount, void* pUserData) const
{
    // A function without a module callback fails with an error that names it.
    if (!m_pModuleCallback)
        return state.SetError("Cannot call %s", m_Name.c_str());
    return CallModuleCallback(m_pModuleCallback, state, argumentCount, pUserData);
}

} // namespace Tessel3D
