#include "Engine/Arguments.h"

namespace Tessel3D
{

// Nil, undefined and the language references carry no payload.
bool CArgument::Read(Stream*)
{
    return true;
}

bool CArgument::GetSize(uint64_t& size) const
{
    size = 0;
    return true;
}

bool CArgument::Write(Stream*) const
{
    return true;
}

TRef<CArgument> CArgument::Clone() const
{
    return MakeCopy<CArgument>(m_Type);
}

} // namespace Tessel3D
