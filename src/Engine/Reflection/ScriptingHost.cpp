#include "Engine/ScriptingHost.h"
#include "Builtins/Builtins.h"
#include "Engine/ScriptingVM.h"
#include "Engine/Stream.h"
#include "Reflection/ReflectionFunctions.h"

namespace Tessel3D
{

CScriptingHost::CScriptingHost()
    : m_pReflection(&m_Root.AddNamespace("reflection")), m_pModule(&m_Root.AddNamespace("module"))
{
    m_pFunctionClass = RegisterReflectionFunctions(*this);
    RegisterBuiltinClasses(*this);
}

CScriptingHost::~CScriptingHost()
{
    m_bDying = true;
    // The engines go first: closing an interpreter runs the finalisers scripts left
    // behind, and those may still call native functions of the model. Engine data
    // kept in the classes outlives its engine safely.
    CollectAllGarbage();
    for (SVMEntry& entry : m_VMs)
        entry.m_pVM.reset();
    m_VMs.clear();
    m_Root.Clear();
}

bool CScriptingHost::AddVM(std::unique_ptr<CScriptingVM> pVM)
{
    if (m_VMs.size() == MAX_VMS)
        return false;
    uint32_t key = pVM->GetIdentifier();
    m_VMs.push_back({key, std::move(pVM)});
    return true;
}

CScriptingVM* CScriptingHost::FindVM(std::string_view name) const
{
    uint32_t key = HashNameCaseSensitive(name);
    for (const SVMEntry& entry : m_VMs)
    {
        if (entry.m_Key == key)
            return entry.m_pVM.get();
    }
    return nullptr;
}

void CScriptingHost::CollectAllGarbage()
{
    for (const SVMEntry& entry : m_VMs)
        entry.m_pVM->CollectGarbage();
}

} // namespace Tessel3D
