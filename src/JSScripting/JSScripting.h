#pragma once
// The JavaScript engine, named "SpiderMonkey": one engine context for the process,
// created with the first environment; one global object (a realm of its own) per
// resource, and a class realm holding the prototypes of the reflected classes and
// the wrappers of native objects. All realms share one compartment, so scripts
// of every resource see the same wrapper of a native object. Promise jobs run as
// soon as the script code that queued them returns to the server, and every
// exception no script caught, unhandled rejections included, is logged by
// HandleError.

#include "Engine/NativeCalls.h"
#include "Engine/Reflection.h"
#include "Engine/ScriptingVM.h"

#include <js/CallArgs.h>
#include <js/RootingAPI.h>
#include <jsapi.h>

#include <memory>
#include <unordered_set>
#include <vector>

namespace Tessel3D
{

class CJSReferenceable;
class CJSRootedValue;
class CJSScriptEnvironment;
class CJSScriptingClass;
struct SJSClassRecord;

class CJSScripting final : public CScriptingVM
{
public:
    static constexpr uint32_t HEAP_LIMIT = 32 * 1024 * 1024;
    static constexpr uint32_t NURSERY_SIZE = 16 * 1024 * 1024;

    explicit CJSScripting(CScriptingHost* pHost);
    // Drops every root, destroys the context (finalising every wrapper) and then
    // frees the class records.
    ~CJSScripting() override;

    // Defines the reflected classes that have no data for this engine yet; before
    // the context exists the request waits for it.
    bool DefineClasses() override;
    // A full collection, then the class records no object uses any more are freed.
    void CollectGarbage() override;
    // Null when the engine cannot be started (the reason has been logged); the
    // next call tries again.
    CScriptEnvironment* CreateEnvironment(std::string_view name) override;

    static CJSScripting& FromContext(JSContext* cx) { return *static_cast<CJSScripting*>(JS_GetContextPrivate(cx)); }
    JSContext* GetContext() const { return m_cx; }
    // Logs the pending exception (message, then file, line and column when the
    // error names a file) and clears it. The context must be in a realm.
    void HandleError();
    // The environment whose script code runs, or null.
    CJSScriptEnvironment* GetCallingEnvironment() const;
    // Script code entered from native code (see CJSScriptEntry); when the
    // outermost entry returns, the promise jobs it queued run.
    void EnterScript() { ++m_ScriptDepth; }
    void LeaveScript();

    // The global of the class realm, where prototypes and wrappers are made.
    JSObject* GetClassGlobal() const { return m_ClassGlobal ? m_ClassGlobal->get() : nullptr; }
    // The engine's data of a reflected class, defining the class first if needed;
    // null when it cannot be defined.
    CJSScriptingClass* GetScriptingClass(ReflectedClass& type);

    // Defines the namespace's classes, functions, properties and child namespaces
    // on the target object (the root namespace on each environment's global).
    bool DefineGlobals(const ReflectedNamespace& scope, JS::HandleObject target);

    // Conversions between JavaScript values and dynamic values (JSValues.cpp).
    struct SConversion;
    // Appends the value's dynamic form; false with an exception pending.
    bool ToArgument(JS::HandleValue value, CArgumentArray& target, const SConversion* pParent = nullptr);
    // Arguments of script functions and return values of native ones differ only
    // for values JavaScript has no form of (undefined or null).
    enum class EValueUse
    {
        Argument,
        Return,
    };
    // False with an exception pending.
    bool ToValue(const CArgument& argument, EValueUse use, JS::MutableHandleValue value, int depth = 0);

    // The road of one call from JavaScript into native code: the arguments become
    // dynamic values in a reused call state, the function is invoked with pThis as
    // its object, and onResult receives the first result (or null). A failed call
    // raises the last-error text as a script error.
    template <class F>
    bool CallNative(const JS::CallArgs& args, const ScriptFunction& function, void* pUserData, CBaseObject* pThis,
                    F&& onResult);
    bool CallNative(const JS::CallArgs& args, const ScriptFunction& function, void* pUserData, CBaseObject* pThis);
    // Calls the CFunction given as its user data (functions made from ARGUMENT_FUNCTION).
    const ScriptFunction& GetCallThunk() const { return m_CallThunk; }

    // Bookkeeping of wrappers, roots and class records.
    void AddReferenceable(CJSReferenceable* pReferenceable) { m_Referenceables.insert(pReferenceable); }
    void RemoveReferenceable(CJSReferenceable* pReferenceable) { m_Referenceables.erase(pReferenceable); }
    void AddRoot(CJSRootedValue* pRoot) { m_Roots.insert(pRoot); }
    void RemoveRoot(CJSRootedValue* pRoot) { m_Roots.erase(pRoot); }
    // Keeps a class record until no object of the class is left.
    void RetireClassRecord(std::unique_ptr<SJSClassRecord> pRecord);
    // A reference a finaliser gives up: released once the collection is over,
    // outside the collector (releasing may run any native destructor).
    static void ReleaseAfterCollection(CBaseObject* pObject);

private:
    struct Callbacks;
    bool Initialise();
    bool CreateClassRealm();
    bool DefineClass(ReflectedClass& type);
    static void ReleasePendingObjects();
    void FreeUnusedClassRecords();

    JSContext* m_cx = nullptr;
    std::unique_ptr<Callbacks> m_pCallbacks;
    std::unique_ptr<JS::PersistentRootedObject> m_ClassGlobal;
    std::unique_ptr<CJSScriptingClass> m_pRootClass;
    bool m_bDefineClassesPending = false;
    int m_ScriptDepth = 0;
    ScriptFunction m_CallThunk;
    CNativeCalls m_NativeCalls;
    std::unordered_set<CJSReferenceable*> m_Referenceables;
    std::unordered_set<CJSRootedValue*> m_Roots;
    std::vector<std::unique_ptr<SJSClassRecord>> m_RetiredClassRecords;
};

// Marks script code entered from native code for the lifetime of the scope.
class CJSScriptEntry
{
public:
    explicit CJSScriptEntry(CJSScripting& engine) : m_Engine(engine) { m_Engine.EnterScript(); }
    CJSScriptEntry(const CJSScriptEntry&) = delete;
    CJSScriptEntry& operator=(const CJSScriptEntry&) = delete;
    ~CJSScriptEntry() { m_Engine.LeaveScript(); }

private:
    CJSScripting& m_Engine;
};

template <class F>
bool CJSScripting::CallNative(const JS::CallArgs& args, const ScriptFunction& function, void* pUserData,
                              CBaseObject* pThis, F&& onResult)
{
    CNativeCallScope call(m_NativeCalls, GetHost(), GetCurrentEnvironment(), pThis);
    CNativeState& state = call.GetState();
    for (unsigned i = 0; i < args.length(); ++i)
    {
        // Small integers, the most common arguments, without a call.
        if (args[i].isInt32())
            state.m_Arguments.Append(m_NativeCalls.GetValuePool().MakeInteger(args[i].toInt32()));
        else if (!ToArgument(args[i], state.m_Arguments))
            return false;
    }
    if (!function.Invoke(state, static_cast<int>(state.GetArgumentCount()), pUserData))
    {
        JS_ReportErrorUTF8(m_cx, "%s", GetLastErrorText().c_str());
        return false;
    }
    return onResult(state.m_RVal.GetResult());
}

} // namespace Tessel3D
