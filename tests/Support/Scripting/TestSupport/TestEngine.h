#pragma once
// A script engine for the runtime's tests. A script is a list of lines: "run <name>"
// calls the C++ callback registered under that name with the environment, "fail"
// fails the script like a compile error. Environments call reflected functions
// and hand out script functions the way a language binding does: the environment
// is pushed on the engine's stack and its owner is the calling resource.

#include "Engine/ScriptingVM.h"
#include "TestSupport/NativeCall.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CTestEnvironment;

using TestScriptCallback = std::function<void(CTestEnvironment& environment)>;
using FunctionBody = std::function<void(CTestEnvironment& environment, const Tessel3D::CArgumentArray& arguments)>;

class CTestVM : public Tessel3D::CScriptingVM
{
public:
    explicit CTestVM(Tessel3D::CScriptingHost* pHost, std::string_view name = "Lua") : CScriptingVM(pHost, name) {}

    bool DefineClasses() override { return true; }
    void CollectGarbage() override { ++m_Collections; }
    Tessel3D::CScriptEnvironment* CreateEnvironment(std::string_view name) override;

    void AddCallback(const std::string& name, TestScriptCallback callback) { m_Callbacks[name] = std::move(callback); }

    // "create <resource>", "load <resource> <script path>", "destroy <resource>".
    std::vector<std::string> m_Journal;
    std::map<std::string, TestScriptCallback> m_Callbacks;
    int m_Collections = 0;
    // Objects a script heap still holds; released when the engine is deleted.
    std::vector<Tessel3D::TRef<Tessel3D::CBaseObject>> m_Held;
};

class CTestEnvironment : public Tessel3D::CSharedScriptEnvironment
{
public:
    CTestEnvironment(CTestVM* pVM, std::string_view name) : CSharedScriptEnvironment(pVM), m_Name(name) {}

    void Destroy() override;
    bool LoadScript(Tessel3D::Stream* pStream, std::string_view name) override;

    // Calls a function of the root namespace (owner empty), of a class or of a
    // namespace of the root, with this environment's resource as the caller.
    SCallResult CallWithArguments(std::string_view owner, std::string_view name, Tessel3D::CBaseObject* pThis,
                                  const std::vector<Tessel3D::TRef<Tessel3D::CArgument>>& arguments);
    template <class... Args> SCallResult Call(std::string_view name, Args&&... args)
    {
        return CallWithArguments("", name, nullptr, {MakeArgument(std::forward<Args>(args))...});
    }
    template <class... Args> SCallResult CallMethod(Tessel3D::CBaseObject* pThis, std::string_view name, Args&&... args)
    {
        return CallWithArguments(pThis->GetClass()->GetName(), name, pThis,
                                 {MakeArgument(std::forward<Args>(args))...});
    }
    // Reads a property of an object (or of the root namespace when pThis is null).
    SCallResult Get(Tessel3D::CBaseObject* pThis, std::string_view property);

    // A script function of this environment, as a function argument value.
    Tessel3D::TRef<Tessel3D::CArgument> Function(FunctionBody body);

    CTestVM* GetTestVM() const { return static_cast<CTestVM*>(GetVM()); }

private:
    SCallResult Invoke(const Tessel3D::ScriptFunction& function, Tessel3D::CBaseObject* pThis,
                       const std::vector<Tessel3D::TRef<Tessel3D::CArgument>>& arguments);

    std::string m_Name;
};
