/*
 * Holds one script environment: a thread of the engine's machine, together with handles to that
 * thread's root table and constant table. AddRef and Release count the times script code enters
 * the environment. Destroy deletes the environment at once when nothing is inside it, and
 * otherwise leaves the deletion to the last Release. Run and Call do nothing without a thread, and
 * each wraps its work in a CEnvironmentScope.
 */
#include "SqScriptEnvironment.h"

#include "Engine/Text.h"
#include "Engine/TextStream.h"

#include <optional>
#include <string>

namespace Tessel3D
{

CSqScriptEnvironment::CSqScriptEnvironment(CSqScripting* pEngine, Sq::CThreadOwner thread)
    : CScriptEnvironment(pEngine), m_pEngine(pEngine), m_Thread(std::move(thread)),
      m_pLifeToken(std::make_shared<CSqScriptEnvironment*>(this))
{
    if (Squirrel::CThread* pThread = m_Thread.Get())
    {
        m_RootTable = Sq::GetRootTable(*pThread);
        m_ConstTable = Sq::GetConstTable(*pThread);
    }
}

CSqScriptEnvironment::~CSqScriptEnvironment()
{
    // Runs on every deletion path, including deferred ones, so the engine's list never keeps a
    // deleted environment.
    m_pEngine->Forget(this);
}

void CSqScriptEnvironment::ReleaseMachineReferences()
{
    m_RootTable.Reset();
    m_ConstTable.Reset();
    // Once the thread is gone, Run and Call see a null thread and return false.
    m_Thread.Reset();
}

void CSqScriptEnvironment::Destroy()
{
    if (m_Entries == 0)
        delete this;
    else
        m_bDestroyed = true;
}

uint32_t CSqScriptEnvironment::Release()
{
    // The count is copied first because after delete this no member may be read.
    uint32_t entries = --m_Entries;
    if (entries == 0 && m_bDestroyed)
        delete this;
    return entries;
}

bool CSqScriptEnvironment::LoadScript(Stream* pStream, std::string_view name)
{
    if (!pStream)
        return false;
    CTextReader reader(pStream);
    std::optional<std::string> text = reader.LoadText();
    return text && Run(Utf8ToUtf16(*text), Utf8ToUtf16(name));
}

bool CSqScriptEnvironment::Run(std::u16string_view text, std::u16string_view name)
{
    Squirrel::CThread* pThread = m_Thread.Get();
    if (!pThread)
        return false;
    // The environment stays while its code runs, even if that code destroys it.
    CEnvironmentScope scope(m_pEngine, this);
    Sq::CHandle main = Sq::Compile(*pThread, text, name, true);
    // A null handle means compilation failed; the compiled main function then runs with the root
    // table as this and no arguments.
    return !main.IsNull() && Sq::Call(*pThread, main, m_RootTable, {}, nullptr);
}

bool CSqScriptEnvironment::Call(const Sq::CHandle& callee, std::span<const Sq::CHandle> arguments, Sq::CHandle* pResult)
{
    Squirrel::CThread* pThread = m_Thread.Get();
    if (!pThread)
        return false;
    CEnvironmentScope scope(m_pEngine, this);
    return Sq::Call(*pThread, callee, m_RootTable, arguments, pResult);
}

} // namespace Tessel3D
