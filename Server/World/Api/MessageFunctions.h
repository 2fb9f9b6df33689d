#pragma once
// Chat lines from scripts: "message" to everybody, "messageClient" to one client and
// "messageAllExcept" to all but one, each as message 6 with a colour.

namespace Tessel3D
{
class CNetObjectMgr;
class ReflectedNamespace;
} // namespace Tessel3D

// Registers the three functions on the namespace; they send through the manager.
void RegisterMessageFunctions(Tessel3D::CNetObjectMgr& manager, Tessel3D::ReflectedNamespace& root);
