#include "Platform/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

namespace Platform
{

void* OpenSharedLibrary(const std::string& path, std::string& error)
{
    void* pLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pLibrary)
    {
        const char* pReason = dlerror();
        error = pReason ? pReason : "unknown error";
    }
    return pLibrary;
}

void* FindSharedLibrarySymbol(void* pLibrary, const char* name)
{
    return dlsym(pLibrary, name);
}

void CloseSharedLibrary(void* pLibrary)
{
    dlclose(pLibrary);
}

bool IsInSharedLibrary(void* pLibrary, const void* pAddress)
{
    Dl_info info;
    link_map* pMap = nullptr;
    if (!dladdr(pAddress, &info) || dlinfo(pLibrary, RTLD_DI_LINKMAP, &pMap) != 0 || !pMap)
        return false;
    // A shared object is linked at address 0, so its load bias is its base address.
    return info.dli_fbase == reinterpret_cast<void*>(pMap->l_addr);
}

} // namespace Platform
