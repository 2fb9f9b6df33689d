#include "SqScripting.h"

#include "Engine/Exception.h"
#include "Engine/ScriptingHost.h"
#include "Engine/Text.h"
#include "SqScriptEnvironment.h"

#include <algorithm>

namespace Tessel3D
{

std::unique_ptr<CScriptingVM> CreateSqScripting(CScriptingHost* pHost)
{
    return std::make_unique<CSqScripting>(pHost);
}

CSqScripting::CSqScripting(CScriptingHost* pHost)
    : CScriptingVM(pHost, NAME), m_pLink(Sq::CreateMachine()), m_CallThunk({}, {}, CallFunctionThunk, nullptr)
{
    if (!m_pLink)
        throw XException("Unable to create the Squirrel machine", __FILE__, __PRETTY_FUNCTION__, __LINE__);
    InstallHandlers(*this, m_pLink);
    SetUpMachine();
    Sq::CollectGarbage(m_pLink);
}

CSqScripting::~CSqScripting()
{
    // Environments still alive (not destroyed by their owners) give up their
    // references first; the objects themselves go with the machine.
    for (CSqScriptEnvironment* pEnvironment : m_Environments)
        pEnvironment->ReleaseMachineReferences();
    m_CopiedEntries.clear();
    // The class records outlive the engine (the reflected classes are cleared
    // later); their classes go now, with the machine.
    ReleaseClasses();
    Sq::CloseMachine(m_pLink);
}

CSqScripting& CSqScripting::FromThread(Squirrel::CThread& thread)
{
    return *static_cast<CSqScripting*>(Sq::GetForeignPointer(thread));
}

CSqScriptEnvironment* CSqScripting::GetCallingEnvironment() const
{
    return static_cast<CSqScriptEnvironment*>(GetCurrentEnvironment());
}

void CSqScripting::Forget(CSqScriptEnvironment* pEnvironment)
{
    std::erase(m_Environments, pEnvironment);
}

void CSqScripting::CollectGarbage()
{
    Sq::CollectGarbage(m_pLink);
}

CScriptEnvironment* CSqScripting::CreateEnvironment(std::string_view)
{
    Sq::CThreadOwner thread = Sq::NewThread(Sq::GetMainThread(m_pLink));
    Squirrel::CThread* pThread = thread.Get();
    if (!pThread)
        return nullptr;

    Sq::CHandle root = Sq::NewTable(m_pLink, uint32_t(m_CopiedEntries.size()));
    for (const SCopiedEntry& entry : m_CopiedEntries)
        Sq::NewSlot(root, entry.m_Name, entry.m_Value);
    Sq::SetRootTable(*pThread, root);

    // The thread's constant table is already a copy of the main thread's.
    Sq::CHandle constants = Sq::GetConstTable(*pThread);
    for (const SDefine& define : GetHost()->GetDefines())
        Sq::NewSlot(constants, Sq::MakeString(m_pLink, define.m_Name), Sq::MakeInteger(define.GetValue()));

    RegisterNamespace(GetHost()->GetRoot(), root);

    auto* pEnvironment = new CSqScriptEnvironment(this, std::move(thread));
    m_Environments.push_back(pEnvironment);
    pEnvironment->Run(SQ_BUILTIN_SCRIPT, u"builtin");
    return pEnvironment;
}

} // namespace Tessel3D
