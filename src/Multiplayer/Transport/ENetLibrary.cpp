/*
 * Starts the ENet library once for the whole process.
 */
#include "Multiplayer/Transport/ENetLibrary.h"

#include <enet/enet.h>

namespace Tessel3D
{

bool InitialiseENet()
{
    // A failed start is remembered and never retried.
    static const bool s_bInitialised = enet_initialize() == 0;
    return s_bInitialised;
}

} // namespace Tessel3D
