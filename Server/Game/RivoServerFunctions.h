#pragma once
// The "server" namespace's members of the Rivo games: syncLocalEntities and the
// pickup stream distances.

namespace Tessel3D
{
class ReflectedNamespace;
}

class CRivoGame;

void RegisterRivoServerFunctions(CRivoGame& game, Tessel3D::ReflectedNamespace& server);
