/*
 * Implements CScriptingVM's environment stack. Each push takes a reference on the environment,
 * each pop releases it, and the destructor pops whatever remains.
 */
#include "Engine/ScriptingVM.h"
#include "Engine/Assert.h"

namespace Tessel3D
{

CScriptingVM::CScriptingVM(CScriptingHost* pHost, std::string_view name)
    : m_pHost(pHost), m_Name(name), m_Identifier(HashNameCaseSensitive(name))
{
}

CScriptingVM::~CScriptingVM()
{
    while (!m_EnvironmentStack.empty())
        PopEnvironment();
}

void CScriptingVM::PushEnvironment(CScriptEnvironment* pEnvironment)
{
    pEnvironment->AddRef();
    m_EnvironmentStack.push_back(pEnvironment);
}

void CScriptingVM::PopEnvironment()
{
    TESSEL_ASSERT(!m_EnvironmentStack.empty());
    // The explicit check makes popping an empty stack do nothing when the assertion does not stop
    // execution.
    if (m_EnvironmentStack.empty())
        return;
    CScriptEnvironment* pEnvironment = m_EnvironmentStack.back();
    m_EnvironmentStack.pop_back();
    pEnvironment->Release();
}

} // namespace Tessel3D
