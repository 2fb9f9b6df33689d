#pragma once
// Shared libraries loaded at run time (native modules): open, look up an export,
// close.

#include <string>

namespace Platform
{

// Loads the library with every symbol resolved now and kept private to it.
// Null on failure, with the loader's reason in error.
void* OpenSharedLibrary(const std::string& path, std::string& error);
// The address of the exported symbol, or null when the library has none.
void* FindSharedLibrarySymbol(void* pLibrary, const char* name);
void CloseSharedLibrary(void* pLibrary);
// True when the code or data address lies inside the loaded library.
bool IsInSharedLibrary(void* pLibrary, const void* pAddress);

} // namespace Platform
