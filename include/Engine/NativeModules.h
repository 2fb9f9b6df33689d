#pragma once
// Native modules: shared libraries that add namespaces, functions, classes and
// defines to the reflected model through the module interface, so every script
// language sees them. They are loaded once at start-up, before the engines define
// their classes, and unregistered at shutdown once every resource has stopped.

#include <string_view>
#include <vector>

namespace Tessel3D
{

class CScriptingHost;

class CNativeModules
{
public:
    CNativeModules() = default;
    CNativeModules(const CNativeModules&) = delete;
    CNativeModules& operator=(const CNativeModules&) = delete;
    // Closes the libraries, in load order. Owners destroy this after the host, so
    // nothing the host still holds (a method, an object's destruction handler)
    // can call into a library that is gone.
    ~CNativeModules();

    // Loads "<path>.so" (a relative path from the working directory) and lets it
    // register with the host. A library that cannot be loaded, exports no
    // "RegisterModule" or reports an error while registering is logged and closed,
    // and whatever it registered is disconnected; the answer is then false.
    bool Load(CScriptingHost& host, std::string_view path);
    // Calls each module's "UnregisterModule", in load order, once.
    void Unregister();

    size_t GetCount() const { return m_Modules.size(); }

private:
    struct SModule
    {
        void* m_pLibrary;
        void* m_pContext; // what RegisterModule returned
    };

    std::vector<SModule> m_Modules;
    bool m_bUnregistered = false;
};

} // namespace Tessel3D
