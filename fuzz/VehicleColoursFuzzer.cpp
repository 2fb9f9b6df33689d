// Loads the input as a vehicle colour table.

#include "Game/VehicleColours.h"

#include "Engine/Stream.h"

#include <cstddef>
#include <cstdint>

using namespace Tessel3D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    CVehicleColourTable table;
    table.Load(MakeRef<CMemoryStream>(pData, size).Get());
    return 0;
}
