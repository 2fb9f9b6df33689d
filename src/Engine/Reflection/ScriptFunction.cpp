#include "Engine/NativeState.h"
#include "Engine/Reflection.h"

namespace Tessel3D
{

int GetRequiredArgumentCount(std::string_view mask)
{
    int count = 0;
    for (char letter : mask)
    {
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

bool ScriptFunction::FailNotCallable(CNativeState& state) const
{
    return state.SetError("Cannot call %s", m_Name.c_str());
}

} // namespace Tessel3D
