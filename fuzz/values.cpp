// Reads an argument array and an argument map from arbitrary bytes, writes back
// whatever was read, and checks that it is written in the promised size.

#include "Engine/Arguments.h"

#include <cstdlib>

using namespace Tessel3D;

namespace
{

// Resolves every even network id to one object, as an object manager would.
class CFuzzContext : public IArgumentContext
{
public:
    CBaseObject* FindObjectByNetworkId(int32_t networkId) override { return networkId % 2 == 0 ? &m_Object : nullptr; }
    int32_t GetNetworkId(CBaseObject*) override { return 2; }

private:
    CBaseObject m_Object;
};

void ReadAndRewrite(CArgument& value, const uint8_t* pData, size_t size)
{
    static CFuzzContext s_Context;
    CMemoryStream input(pData, size);
    value.SetContext(&s_Context);
    if (!value.Read(&input))
        return;
    CUnlimitedStream output;
    uint64_t promised = 0;
    // Whatever was read can be written again, in exactly the promised size.
    if (!value.GetSize(promised) || !value.Write(&output) || output.GetSize() != promised)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    CArgumentArray array;
    ReadAndRewrite(array, pData, size);
    CArgumentMap map;
    ReadAndRewrite(map, pData, size);
    return 0;
}
