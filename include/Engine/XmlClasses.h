#pragma once
// The script classes "XmlElement" and "XmlDocument". Unlike the other built-in
// classes they are registered by the resource manager, after its timers and key
// binds, which is where scripts and the documentation list them.

#include "Engine/ScriptingHost.h"

namespace Tessel3D
{

void RegisterXmlClasses(CScriptingHost& host);

} // namespace Tessel3D
