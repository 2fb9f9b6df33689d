#pragma once
// The network constants scripts see: network and client ids, chat types and
// disconnect reasons, registered by the network object manager.

namespace Tessel3D
{

class CDefineTable;

void AddNetworkDefines(CDefineTable& table);

} // namespace Tessel3D
