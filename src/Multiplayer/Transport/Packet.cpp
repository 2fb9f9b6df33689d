/*
 * Writes the 8-byte header, signature then message id, at construction.
 */
#include "Multiplayer/Transport/Packet.h"

namespace Tessel3D
{

Packet::Packet(uint32_t messageId)
{
    WriteValue(this, SIGNATURE);
    WriteValue(this, messageId);
}

} // namespace Tessel3D
