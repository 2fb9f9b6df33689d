#pragma once
// Where the stream passes find their candidates quickly.

namespace Tessel3D
{

class CStreamIndex
{
};

} // namespace Tessel3D
