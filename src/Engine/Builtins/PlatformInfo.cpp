#include "Builtins/Builtins.h"
#include "Engine/Context.h"
#include "Engine/Thread.h"

#include <string>

namespace Tessel3D
{

namespace
{

bool GetSystemName(CNativeState& state, int, void*)
{
    state.m_RVal.AppendString(GetOperatingSystemName());
    return true;
}

// Milliseconds since the engine clock was first read, as a 32-bit integer.
bool GetTicks(CNativeState& state, int, void*)
{
    state.m_RVal.AppendInteger(static_cast<int32_t>(GetTimeMs()));
    return true;
}

// A server has no keyboard of its own: no modifier is ever held.
bool GetModState(CNativeState& state, int, void*)
{
    state.m_RVal.AppendInteger(0);
    return true;
}

} // namespace

void RegisterPlatformInfo(CScriptingHost& host)
{
    ReflectedNamespace& platform = host.GetRoot().AddNamespace("platform");
    platform.AddProperty(nullptr, "name", ARGUMENT_STRING, GetSystemName, nullptr);
    platform.AddProperty(nullptr, "modState", ARGUMENT_INTEGER, GetModState, nullptr);
    platform.AddProperty(nullptr, "ticks", ARGUMENT_INTEGER, GetTicks, nullptr);

    ReflectedNamespace& sdl = host.GetRoot().AddNamespace("sdl");
    sdl.AddProperty(nullptr, "platform", ARGUMENT_STRING, GetSystemName, nullptr);
    sdl.AddProperty(nullptr, "ticks", ARGUMENT_INTEGER, GetTicks, nullptr);
    sdl.AddFunction("getModState", "", GetModState, nullptr);
}

} // namespace Tessel3D
