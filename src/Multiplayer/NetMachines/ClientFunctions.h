#pragma once
// The script class "Client" and the global functions about clients ("localClient",
// "getConsole", "getClients", "getClient", "getClientFromPlayerElement").

namespace Tessel3D
{

class CNetObjectMgr;
class ReflectedClass;

// Registers them on the root namespace of the manager's host; returns the class.
ReflectedClass* RegisterClientFunctions(CNetObjectMgr& manager);

} // namespace Tessel3D
