#pragma once
// One resource's global scope in the shared machine: a thread with its own root
// table and constant table. A plain environment, deleted by Destroy; while script
// code runs in it (a script stopping its own resource) deletion waits until the
// last entry leaves. Functions taken from it watch its lifetime token.

#include "SqScripting.h"

#include <memory>

namespace Tessel3D
{

class CSqScriptEnvironment final : public CScriptEnvironment
{
public:
    using LifeToken = std::shared_ptr<CSqScriptEnvironment*>;

    // Null thread when the machine refused it; Create checks.
    CSqScriptEnvironment(CSqScripting* pEngine, Sq::CThreadOwner thread);
    ~CSqScriptEnvironment() override;

    void Destroy() override;
    // Compiles the stream's text under name and runs it with the root table as this.
    bool LoadScript(Stream* pStream, std::string_view name) override;
    // Counts entries of script code, so Destroy can wait for the last one to leave.
    uint32_t AddRef() override { return ++m_Entries; }
    uint32_t Release() override;

    // Compiles and runs text inside the environment; false when either failed
    // (the handlers have logged why).
    bool Run(std::u16string_view text, std::u16string_view name);
    // Calls callee with the root table as this, inside the environment.
    bool Call(const Sq::CHandle& callee, std::span<const Sq::CHandle> arguments, Sq::CHandle* pResult);

    Squirrel::CThread* GetThread() const { return m_Thread.Get(); }
    const Sq::CHandle& GetRootTable() const { return m_RootTable; }
    std::weak_ptr<CSqScriptEnvironment*> GetLifeToken() const { return m_pLifeToken; }

    // Releases the thread and table references before the machine closes.
    void ReleaseMachineReferences();

private:
    CSqScripting* m_pEngine;
    Sq::CThreadOwner m_Thread;
    Sq::CHandle m_RootTable;
    Sq::CHandle m_ConstTable;
    LifeToken m_pLifeToken;
    uint32_t m_Entries = 0;
    bool m_bDestroyed = false;
};

} // namespace Tessel3D
