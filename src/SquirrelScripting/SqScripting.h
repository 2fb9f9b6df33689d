#pragma once
// The Squirrel script engine. One machine serves every resource; each resource's
// environment is a thread of it with its own root table (a copy of the library
// entries, the reflected namespace tree and the built-in `thread` table) and its
// own constant table (the host's defines, and whatever its scripts declare).

#include "Engine/Arguments.h"
#include "Engine/NativeCalls.h"
#include "Engine/Reflection.h"
#include "Engine/ScriptingVM.h"
#include "SquirrelRuntime/SqApi.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace Tessel3D
{

namespace Sq = Squirrel::Api;

class CSqScriptEnvironment;
class CSqScriptReference;

class CSqScripting final : public CScriptingVM
{
public:
    static constexpr std::string_view NAME = "Squirrel";

    explicit CSqScripting(CScriptingHost* pHost);
    // Releases every environment and closes the machine.
    ~CSqScripting() override;

    bool DefineClasses() override;
    void CollectGarbage() override;
    CScriptEnvironment* CreateEnvironment(std::string_view name) override;

    // The engine a thread of its machine belongs to.
    static CSqScripting& FromThread(Squirrel::CThread& thread);
    const Sq::MachineLink& GetLink() const { return m_pLink; }
    // The environment whose script code is running, or null.
    CSqScriptEnvironment* GetCallingEnvironment() const;
    // The environment leaves the engine's list (it is being deleted).
    void Forget(CSqScriptEnvironment* pEnvironment);

    // Squirrel value -> dynamic value; null when it cannot be converted.
    TRef<CArgument> ToArgument(const Sq::CHandle& value, int depth = 0);
    // Dynamic value -> Squirrel value (null for kinds Squirrel has no form of).
    Sq::CHandle ToValue(const CArgument& argument, int depth = 0);
    // The Squirrel instance of a native object, or null.
    Sq::CHandle PushObject(CBaseObject* pObject);
    // A closure that calls the function through the call thunk (it holds a
    // reference to the function while it lives), or null.
    Sq::CHandle PushFunction(CFunction* pFunction);
    // The function a closure of PushFunction calls, or null for other values.
    CFunction* ToHeldFunction(const Sq::CHandle& value) const;
    // Calls a CFunction (its user data) with the call's arguments.
    const ScriptFunction& GetCallThunk() const { return m_CallThunk; }

    // The native object of an instance, or null.
    CBaseObject* ToObject(const Sq::CHandle& value) const;
    // The class object of a defined reflected class, or null.
    Sq::CHandle GetClassObject(const ReflectedClass& type) const;

    // The road of one call from Squirrel into native code: the call's arguments
    // firstArgument..lastArgument become the native function's arguments, and its
    // first result is returned (a failure throws the last-error text).
    Squirrel::ENativeResult CallNative(Squirrel::CNativeCall& call, const ScriptFunction& function, void* pUserData,
                                       CBaseObject* pThis, uint32_t firstArgument, uint32_t lastArgument);
    // The same for a constructor (or a clone function): the object it gives becomes
    // the native object of the instance at argument 1.
    Squirrel::ENativeResult Construct(Squirrel::CNativeCall& call, const ScriptFunction& function, void* pUserData,
                                      CBaseObject* pThis, uint32_t firstArgument, uint32_t lastArgument);
    // A native closure over a reflected function, named after it.
    Sq::CHandle NewFunctionClosure(const ScriptFunction& function, bool bMethod);
    // Fills a table with a namespace's functions, classes and child namespaces, and
    // gives it the delegate that reaches the namespace's properties.
    void RegisterNamespace(const ReflectedNamespace& scope, const Sq::CHandle& table);

    // The entries every environment's root table copies, in order.
    struct SCopiedEntry
    {
        std::u16string m_Name;
        Sq::CHandle m_Value;
    };
    const std::vector<SCopiedEntry>& GetCopiedEntries() const { return m_CopiedEntries; }

private:
    // The machine's root table with the libraries, and the list of copied entries.
    void SetUpMachine();
    // Defines one class; its parent is defined already.
    bool DefineClass(ReflectedClass& type);
    // Drops the classes of the reflected classes (at shutdown).
    void ReleaseClasses();
    // Invokes the function with the call's arguments; deliver makes the call's result
    // out of the function's first result (null when it gave none).
    template <class DELIVER>
    Squirrel::ENativeResult Invoke(Squirrel::CNativeCall& call, const ScriptFunction& function, void* pUserData,
                                   CBaseObject* pThis, uint32_t firstArgument, uint32_t lastArgument, DELIVER deliver);
    // Makes the dynamic value the call's result.
    Squirrel::ENativeResult Return(Squirrel::CNativeCall& call, const CArgument& result);
    // The argument of the call at index as a dynamic value.
    TRef<CArgument> ToArgument(Squirrel::CNativeCall& call, uint32_t index);
    // An integer as a pooled 32-bit or 64-bit value.
    TRef<CArgument> IntegerToArgument(int64_t integer);
    // The object's companion, made on first use; null when its class is not defined here.
    CSqScriptReference* GetCompanion(CBaseObject* pObject);
    // Makes the instance stand for the object; false when its class is not defined here.
    bool LinkInstance(const Sq::CHandle& instance, CBaseObject* pObject);

    Sq::MachineLink m_pLink;
    std::vector<SCopiedEntry> m_CopiedEntries;
    std::vector<CSqScriptEnvironment*> m_Environments;
    CNativeCalls m_NativeCalls;
    ScriptFunction m_CallThunk;
    // The class of the instances that hold functions given to Squirrel.
    Sq::CHandle m_FunctionHolder;
    // The class data records, which are the type tags of this engine's classes.
    std::unordered_set<const void*> m_ClassRecords;
};

// The handlers with their log formats (SqErrorHandlers.cpp).
void InstallHandlers(CSqScripting& engine, const Sq::MachineLink& pLink);

// The built-in script every environment runs (SqBuiltinScript.cpp).
extern const char16_t SQ_BUILTIN_SCRIPT[];

} // namespace Tessel3D
