#pragma once
// The game's script constants: the server version, every game id and the element
// types.

namespace Tessel3D
{
class CDefineTable;
}

void AddGameDefines(Tessel3D::CDefineTable& table);
