/*
 * Feeds raw datagrams into the compatibility shim's receive path. A subclass records every packet
 * that the shim forwards to ProcessPacket. In the cases tested, a datagram is forwarded when its
 * four signature bytes match and a full eight-byte header is present. A wrong signature, a header
 * shorter than eight bytes or an empty datagram forwards nothing. The message id comes from bytes
 * 4 and 5, read little-endian, and the payload is everything from byte 8 on.
 */
#include "Multiplayer/Transport/NetServerCompatibilityShim.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessel3D;

namespace
{

class CRecordingShim final : public CNetServerCompatibilityShim
{
public:
    bool OnConnect(NetPeer) override { return true; }
    void OnDisconnect(NetPeer, uint32_t) override {}

    struct SCall
    {
        uint32_t m_Id;
        std::vector<uint8_t> m_Payload;
    };
    std::vector<SCall> m_Calls;

protected:
    void ProcessPacket(NetPeer, uint32_t messageId, Stream* pPayload) override
    {
        SCall call{messageId, {}};
        uint8_t byte;
        // Drains the payload byte by byte until ReadValue fails, so m_Payload holds exactly what
        // followed the header.
        while (ReadValue(pPayload, byte))
            call.m_Payload.push_back(byte);
        m_Calls.push_back(call);
    }
};

struct SShimCase
{
    const char* m_Name;
    std::vector<uint8_t> m_Datagram;
    bool m_bProcessed;
};

} // namespace

TEST(CompatibilityShimTest, OnlyPacketsWithAWholeValidHeaderAreProcessed)
{
    const SShimCase cases[] = {
        {"header and payload", {0x02, 0x34, 0x52, 0x54, 0x06, 0x00, 0x00, 0x00, 0xAB, 0xCD}, true},
        {"header alone", {0x02, 0x34, 0x52, 0x54, 0xFF, 0x01, 0x00, 0x00}, true},
        {"wrong signature", {0x02, 0x34, 0x52, 0x55, 0x06, 0x00, 0x00, 0x00, 0xAB}, false},
        {"short header", {0x02, 0x34, 0x52, 0x54, 0x06, 0x00, 0x00}, false},
        {"signature only", {0x02, 0x34, 0x52, 0x54}, false},
        {"empty", {}, false},
    };
    for (const SShimCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        CRecordingShim shim;
        shim.OnReceive(nullptr, test.m_Datagram.data(), test.m_Datagram.size());
        ASSERT_EQ(shim.m_Calls.size(), test.m_bProcessed ? 1u : 0u);
        if (!test.m_bProcessed)
            continue;
        // In the header-alone case, bytes 0xFF and 0x01 give id 0x01FF, and the expected payload
        // is empty.
        uint32_t id = test.m_Datagram[4] | test.m_Datagram[5] << 8;
        EXPECT_EQ(shim.m_Calls[0].m_Id, id);
        EXPECT_EQ(shim.m_Calls[0].m_Payload, std::vector<uint8_t>(test.m_Datagram.begin() + 8, test.m_Datagram.end()));
    }
}

TEST(CompatibilityShimTest, ConnectionlessDatagramsAreNotConsumedByDefault)
{
    CRecordingShim shim;
    // The base shim reports a connectionless datagram as not consumed; the recording subclass does
    // not override this.
    EXPECT_FALSE(shim.OnUnconnectedPacket(nullptr, 0));
}
