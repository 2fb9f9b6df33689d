#pragma once
// The engine-neutral script engine interface. A CScriptingVM owns one interpreter;
// a CScriptEnvironment is one isolated global scope inside it, created for one
// resource. Every entry into script code pushes the target environment on its
// engine's stack, so a native function called from script knows its caller.

#include "Engine/BaseObject.h"
#include "Engine/Stream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D
{

class CResource;
class CScriptingHost;
class CScriptingVM;

class CScriptEnvironment
{
public:
    explicit CScriptEnvironment(CScriptingVM* pVM) : m_pVM(pVM) {}
    CScriptEnvironment(const CScriptEnvironment&) = delete;
    CScriptEnvironment& operator=(const CScriptEnvironment&) = delete;
    virtual ~CScriptEnvironment() = default;

    // The owner gives the environment up (it may live on while referenced).
    virtual void Destroy() = 0;
    // Compiles the whole stream under name and runs its top level here. False when
    // compiling or running failed (the engine has logged why).
    virtual bool LoadScript(Stream* pStream, std::string_view name) = 0;

    // Keeps the environment alive while script code runs in it. Reference-counted
    // environments forward to their count (see CSharedScriptEnvironment); plain ones
    // live until Destroy and answer 1.
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    CScriptingVM* GetVM() const { return m_pVM; }
    // Null once the owner is gone: functions of the environment may outlive it (a
    // handler made from an export of a resource that was dropped).
    CResource* GetOwner() const { return m_pOwnerAlive ? m_pOwner : nullptr; }
    // Set by the creator right after CreateEnvironment.
    template <class TResource> void SetOwner(TResource* pOwner)
    {
        m_pOwner = pOwner;
        m_pOwnerAlive = pOwner;
    }

private:
    CScriptingVM* m_pVM;
    CResource* m_pOwner = nullptr;
    // Watches the owner (a CBaseObject) without this header knowing its class.
    TWeakRef<CBaseObject> m_pOwnerAlive;
};

// An environment that is also a scriptable, reference-counted object.
class CSharedScriptEnvironment : public CBaseObject, public CScriptEnvironment
{
public:
    explicit CSharedScriptEnvironment(CScriptingVM* pVM) : CScriptEnvironment(pVM) {}

    uint32_t AddRef() override { return CBaseObject::AddRef(); }
    uint32_t Release() override { return CBaseObject::Release(); }
};

class CScriptingVM
{
public:
    // name is the engine's name ("Lua", "SpiderMonkey", "Squirrel"); its
    // case-sensitive name key is the engine identifier.
    CScriptingVM(CScriptingHost* pHost, std::string_view name);
    CScriptingVM(const CScriptingVM&) = delete;
    CScriptingVM& operator=(const CScriptingVM&) = delete;
    // Releases environments still on the stack.
    virtual ~CScriptingVM();

    // Defines every reflected class that has no data for this engine yet, parents first.
    virtual bool DefineClasses() = 0;
    // A full collection of the engine's heap.
    virtual void CollectGarbage() = 0;
    // A new environment with a fresh global scope; name is the resource's name.
    virtual CScriptEnvironment* CreateEnvironment(std::string_view name) = 0;

    CScriptingHost* GetHost() const { return m_pHost; }
    const std::string& GetName() const { return m_Name; }
    uint32_t GetIdentifier() const { return m_Identifier; }

    // Enters an environment (taking a reference on it) / leaves the innermost one.
    void PushEnvironment(CScriptEnvironment* pEnvironment);
    void PopEnvironment();
    // The innermost environment running script code, or null.
    CScriptEnvironment* GetCurrentEnvironment() const
    {
        return m_EnvironmentStack.empty() ? nullptr : m_EnvironmentStack.back();
    }

private:
    CScriptingHost* m_pHost;
    std::string m_Name;
    uint32_t m_Identifier;
    std::vector<CScriptEnvironment*> m_EnvironmentStack;
};

// Pushes an environment for the lifetime of the scope.
class CEnvironmentScope
{
public:
    // Without an environment nothing is pushed.
    CEnvironmentScope(CScriptingVM* pVM, CScriptEnvironment* pEnvironment) : m_pVM(pEnvironment ? pVM : nullptr)
    {
        if (m_pVM)
            m_pVM->PushEnvironment(pEnvironment);
    }
    CEnvironmentScope(const CEnvironmentScope&) = delete;
    CEnvironmentScope& operator=(const CEnvironmentScope&) = delete;
    ~CEnvironmentScope()
    {
        if (m_pVM)
            m_pVM->PopEnvironment();
    }

private:
    CScriptingVM* m_pVM;
};

} // namespace Tessel3D
