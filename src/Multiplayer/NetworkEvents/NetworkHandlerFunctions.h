#pragma once
// The script functions of the network event registry: "addNetworkHandler" and
// "removeNetworkHandler".

namespace Tessel3D
{

class CNetworkHandlers;
class CScriptingHost;

void RegisterNetworkHandlerFunctions(CNetworkHandlers& handlers, CScriptingHost& host);

} // namespace Tessel3D
