/*
 * Lets a module callback be called like any engine function. The call's arguments are copied into
 * a fresh native state, the callback runs through CallModuleCallback, and the state's results are
 * moved out.
 */
#include "Modules/InlineFunction.h"

#include "Modules/ModuleCalls.h"

#include "Engine/NativeState.h"

namespace Tessel3D
{

bool CInlineFunction::Call(CArgumentArray* pArguments, CReturnValue* pResult)
{
    CNativeState state(m_pHost);
    if (pArguments)
    {
        for (const TRef<CArgument>& pValue : pArguments->GetElements())
            state.m_Arguments.Append(pValue);
    }
    const int argumentCount = static_cast<int>(state.m_Arguments.GetCount());
    if (!CallModuleCallback(m_Callback, state, argumentCount, m_pUserData))
        return false;
    if (pResult)
        state.m_RVal.MoveTo(*pResult);
    return true;
}

} // namespace Tessel3D
