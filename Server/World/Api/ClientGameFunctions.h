#pragma once
// Functions that send one client a game message: the camera fade ("fadeCamera",
// also in the root namespace, where it is obsolete) and the fourth game's session
// moves ("quickMatch", "hostSession", "joinSession").

namespace Tessel3D
{
class ReflectedNamespace;
}

class CRivoServerManager;

void RegisterClientGameFunctions(CRivoServerManager& game, Tessel3D::ReflectedNamespace& root);
