/*
 * Binds resources to scripts: root-namespace properties and functions for the platform, the
 * calling resource, lookup, exports and the caller's files, plus the class "Resource" with its
 * properties and methods. Each callback reads its arguments from the native state and writes its
 * result into state.m_RVal. It returns false when an argument cannot be read. The root file
 * functions act for state.m_pResource, the resource whose script is calling, and give null or
 * false when there is none; the Resource members act on the object they are called on. Functions
 * needing the manager receive it as their user data.
 */
#include "Resources/ResourceFunctions.h"
#include "Engine/Context.h"
#include "Engine/NativeState.h"
#include "Engine/TextStream.h"
#include "Scripting/Resources/CallingResource.h"
#include "Scripting/Resources/ResourceMgr.h"

#include <functional>

namespace Tessel3D
{

namespace
{

// pUserData must be the CResourceMgr given at registration; every caller here is registered with
// &manager.
CResourceMgr& ManagerOf(void* pUserData)
{
    return *static_cast<CResourceMgr*>(pUserData);
}

bool GetThisResource(CNativeState& state, void* pUserData, CResource*& pResource)
{
    // Fails when the call's this object is not of the manager's resource class.
    return state.GetThis(ManagerOf(pUserData).GetResourceClass(), pResource);
}

// "platform": the operating system's name.
bool GetPlatform(CNativeState& state, int, void*)
{
    state.m_RVal.AppendString(GetOperatingSystemName());
    return true;
}

// "thisResource": the calling resource, or null.
bool GetCallingResource(CNativeState& state, int, void*)
{
    state.m_RVal.AppendObject(state.m_pResource);
    return true;
}

// "findResourceByName"(name): the resource, or null.
bool FindResourceByName(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    state.m_RVal.AppendObject(ManagerOf(pUserData).FindResource(name));
    return true;
}

// "getResources"(): every known resource, in the manager's order.
bool GetResources(CNativeState& state, int, void* pUserData)
{
    auto pResources = MakeRef<CArgumentArray>();
    for (const TRef<CResource>& pResource : ManagerOf(pUserData).GetResources())
        pResources->AppendObject(pResource.Get());
    state.m_RVal.Append(std::move(pResources));
    return true;
}

// "exportFunction"(name, function): other resources reach it through "exports".
bool ExportFunction(CNativeState& state, int, void*)
{
    std::string_view name;
    CFunction* pFunction;
    if (!state.GetString(0, name) || !state.GetFunction(1, pFunction))
        return false;
    // Checked before CallerMayRegister, whose refusal returns false with no message of its own
    // here.
    if (!state.m_pResource)
        return state.SetError("No resource is calling");
    if (!CallerMayRegister(state))
        return false;
    // Stores argument 1 itself, the function value, under the name in the caller's exports, where
    // "getExport" and "exports" read it back.
    state.m_pResource->GetExports().Set(name, TRef<CArgument>(state.GetArgument(1)));
    return true;
}

// "openFile"(path[, write = false]): a "Stream" object, or null.
bool OpenFile(CNativeState& state, int argumentCount, void*)
{
    std::string_view path;
    bool bWrite = false;
    // The write flag is read only when a second argument was given, so openFile("a.txt") opens for
    // reading.
    if (!state.GetString(0, path) || (argumentCount > 1 && !state.GetBoolean(1, bWrite)))
        return false;
    // Without a calling resource the result is a null stream, not an error.
    TRef<Stream> pStream = state.m_pResource ? state.m_pResource->OpenFile(path, bWrite) : nullptr;
    state.ReturnStream(pStream.Get());
    return true;
}

// "createFile"(path): a "Stream" object over a new empty file, or null.
bool CreateFile(CNativeState& state, int, void*)
{
    std::string_view path;
    if (!state.GetString(0, path))
        return false;
    TRef<Stream> pStream = state.m_pResource ? state.m_pResource->CreateFile(path) : nullptr;
    state.ReturnStream(pStream.Get());
    return true;
}

// "fileExists"(path[, files = true[, directories = true]]).
bool FileExists(CNativeState& state, int argumentCount, void*)
{
    std::string_view path;
    bool bFiles = true, bDirectories = true;
    if (!state.GetString(0, path) || (argumentCount > 1 && !state.GetBoolean(1, bFiles)) ||
        (argumentCount > 2 && !state.GetBoolean(2, bDirectories)))
        return false;
    state.m_RVal.AppendBoolean(state.m_pResource && state.m_pResource->FileExists(path, bFiles, bDirectories));
    return true;
}

// "loadTextFile"(path): the whole text, or null.
bool LoadTextFile(CNativeState& state, int, void*)
{
    std::string_view path;
    if (!state.GetString(0, path))
        return false;
    // Reading goes through CResource::OpenFile, so absolute paths reach the virtual file system.
    // saveTextFile uses CreateFile instead, which refuses absolute paths and archive resources.
    TRef<Stream> pStream = state.m_pResource ? state.m_pResource->OpenFile(path, false) : nullptr;
    std::optional<std::string> text;
    if (pStream)
        text = CTextReader(pStream.Get()).LoadText();
    // Null covers a missing calling resource, a file that cannot be opened, and a LoadText that
    // gives no text.
    if (text)
        state.m_RVal.AppendString(*text);
    else
        state.m_RVal.AppendNull();
    return true;
}

// "saveTextFile"(path, text): whether all of it was written, or null when the file
// cannot be created.
bool SaveTextFile(CNativeState& state, int, void*)
{
    std::string_view path, text;
    if (!state.GetString(0, path) || !state.GetString(1, text))
        return false;
    TRef<Stream> pStream = state.m_pResource ? state.m_pResource->CreateFile(path) : nullptr;
    // The boolean is whether CTextWriter wrote the whole text.
    if (pStream)
        state.m_RVal.AppendBoolean(CTextWriter(pStream.Get()).Write(text));
    else
        state.m_RVal.AppendNull();
    return true;
}

// The overloads choose the script value from Member's return type: bool, a string (by value or
// const reference), or the exports map.
void AppendResult(CNativeState& state, bool value)
{
    state.m_RVal.AppendBoolean(value);
}

void AppendResult(CNativeState& state, const std::string& text)
{
    state.m_RVal.AppendString(text);
}

void AppendResult(CNativeState& state, CArgumentMap& map)
{
    // Appends the map by its address, not a copy, so "exports" hands out the very map GetExports
    // refers to.
    state.m_RVal.Append(TRef<CArgument>(&map));
}

// A property or method of the resource returning what Member gives.
template <auto Member> bool ResourceMember(CNativeState& state, int, void* pUserData)
{
    CResource* pResource;
    if (!GetThisResource(state, pUserData, pResource))
        return false;
    // std::invoke accepts member function pointers such as &CResource::Start as well as free
    // functions taking CResource&, such as StopResource.
    AppendResult(state, std::invoke(Member, *pResource));
    return true;
}

// Scripts starting or stopping a resource change no client's view of it.
bool StopResource(CResource& resource)
{
    // The manager's own stops pass true as the second argument; scripts pass false.
    return resource.Stop(false, false);
}

// "getExport"(name): the exported value, or null.
bool GetExport(CNativeState& state, int, void* pUserData)
{
    CResource* pResource;
    std::string_view name;
    if (!GetThisResource(state, pUserData, pResource) || !state.GetString(0, name))
        return false;
    // A name with no export gives null rather than an error.
    if (CArgument* pValue = pResource->GetExports().Get(name))
        state.m_RVal.Append(TRef<CArgument>(pValue));
    else
        state.m_RVal.AppendNull();
    return true;
}

} // namespace

ReflectedClass* RegisterResourceFunctions(CResourceMgr& manager)
{
    ReflectedNamespace& root = manager.GetHost().GetRoot();
    // Root properties pass null user data because their getters ignore it. The Resource members
    // pass &manager because GetThisResource needs the manager.
    root.AddProperty(nullptr, "platform", ARGUMENT_STRING, GetPlatform, nullptr);
    root.AddProperty(nullptr, "thisResource", ARGUMENT_OBJECT, GetCallingResource, nullptr);
    root.AddFunction("findResourceByName", "s", FindResourceByName, &manager);
    root.AddFunction("getResources", "", GetResources, &manager);
    root.AddFunction("exportFunction", "sc", ExportFunction, &manager);
    root.AddFunction("openFile", "s|b", OpenFile, &manager);
    root.AddFunction("createFile", "s", CreateFile, &manager);
    root.AddFunction("fileExists", "s|bb", FileExists, &manager);
    root.AddFunction("loadTextFile", "s", LoadTextFile, &manager);
    root.AddFunction("saveTextFile", "ss", SaveTextFile, &manager);

    // The class returned at the end is what the manager's constructor keeps as m_pResourceClass.
    ReflectedClass* pClass = &root.AddClass("Resource");
    pClass->AddProperty(&manager, "name", ARGUMENT_STRING, ResourceMember<&CResource::GetName>, nullptr);
    pClass->AddProperty(&manager, "version", ARGUMENT_STRING, ResourceMember<&CResource::GetVersion>, nullptr);
    pClass->AddProperty(&manager, "author", ARGUMENT_STRING, ResourceMember<&CResource::GetAuthor>, nullptr);
    pClass->AddProperty(&manager, "description", ARGUMENT_STRING, ResourceMember<&CResource::GetDescription>, nullptr);
    pClass->AddProperty(&manager, "isStarted", ARGUMENT_BOOLEAN, ResourceMember<&CResource::IsRunning>, nullptr);
    pClass->AddProperty(&manager, "isStarting", ARGUMENT_BOOLEAN, ResourceMember<&CResource::IsStarting>, nullptr);
    pClass->AddFunction("start", "t", ResourceMember<&CResource::Start>, &manager);
    pClass->AddFunction("stop", "t", ResourceMember<StopResource>, &manager);
    pClass->AddFunction("restart", "t", ResourceMember<&CResource::Restart>, &manager);
    pClass->AddProperty(&manager, "exports", ARGUMENT_MAP, ResourceMember<&CResource::GetExports>, nullptr);
    pClass->AddFunction("getExport", "ts", GetExport, &manager);
    return pClass;
}

} // namespace Tessel3D
