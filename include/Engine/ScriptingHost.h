#pragma once
// The scripting host: the root of the reflected model, the table of script engines
// and the registries shared by all of them. One per process, built before any
// resource starts and torn down after the last one stopped.

#include "Engine/Defines.h"
#include "Engine/Reflection.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Tessel3D
{

class CScriptingVM;

class CScriptingHost
{
public:
    static constexpr size_t MAX_VMS = 16;

    // Builds the root namespace "global" with its children "reflection" and
    // "module", and registers the reflection functions and the built-in classes.
    CScriptingHost();
    CScriptingHost(const CScriptingHost&) = delete;
    CScriptingHost& operator=(const CScriptingHost&) = delete;
    // Sets the dying flag, collects every engine's garbage, deletes the engines
    // (their last finalisers still see the model) and then clears the model.
    ~CScriptingHost();

    bool IsDying() const { return m_bDying; }

    // Enters an engine under the case-sensitive name key of its name and takes
    // ownership; false (and the engine deleted) when the table is full.
    bool AddVM(std::unique_ptr<CScriptingVM> pVM);
    // The engine whose identifier is the case-sensitive name key of name, or null.
    CScriptingVM* FindVM(std::string_view name) const;
    size_t GetVMCount() const { return m_VMs.size(); }
    CScriptingVM* GetVM(size_t index) const { return m_VMs[index].m_pVM.get(); }
    // Every engine's CollectGarbage, in table order.
    void CollectAllGarbage();

    ReflectedNamespace& GetRoot() { return m_Root; }
    ReflectedNamespace& GetReflectionNamespace() { return *m_pReflection; }
    ReflectedNamespace& GetModuleNamespace() { return *m_pModule; }
    ReflectedClass* GetWellKnownClass(EWellKnownClass which) const { return m_Root.GetWellKnownClass(which); }
    ReflectedClass* GetFunctionClass() const { return m_pFunctionClass; }
    // Classes whose instances native code creates: text readers for the file
    // functions, elements for XML documents.
    ReflectedClass* GetTextReaderClass() const { return m_pTextReaderClass; }
    void SetTextReaderClass(ReflectedClass* pClass) { m_pTextReaderClass = pClass; }
    ReflectedClass* GetXmlElementClass() const { return m_pXmlElementClass; }
    void SetXmlElementClass(ReflectedClass* pClass) { m_pXmlElementClass = pClass; }
    // The named integer constants every environment receives as globals.
    CDefineTable& GetDefines() { return m_Defines; }

private:
    struct SVMEntry
    {
        uint32_t m_Key;
        std::unique_ptr<CScriptingVM> m_pVM;
    };

    bool m_bDying = false;
    std::vector<SVMEntry> m_VMs;
    ReflectedNamespace m_Root{"global"};
    ReflectedNamespace* m_pReflection;
    ReflectedNamespace* m_pModule;
    ReflectedClass* m_pFunctionClass;
    ReflectedClass* m_pTextReaderClass = nullptr;
    ReflectedClass* m_pXmlElementClass = nullptr;
    CDefineTable m_Defines;
};

} // namespace Tessel3D
