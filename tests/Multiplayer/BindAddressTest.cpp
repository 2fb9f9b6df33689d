/*
 * Checks the dotted-quad parser against accepted and rejected texts. It accepts exactly four
 * decimal octets from 0 to 255, with no leading zeros and no other characters. It then checks that
 * bind-address resolution turns a host name or a literal address into its address.
 */
#include "Transport/BindAddress.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

TEST(BindAddressTest, DottedQuadIsStrict)
{
    struct SCase
    {
        const char* m_Text;
        bool m_bValid;
        uint32_t m_Host; // network byte order
    };
    const SCase cases[] = {
        {"127.0.0.1", true, 0x0100007F},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"10.20.30.40", true, 0x281E140A},
        {"256.0.0.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"01.2.3.4", false, 0},
        {"1.2.3.0004", false, 0},
        {"1..3.4", false, 0},
        {"1.2.3.4 ", false, 0},
        {"", false, 0},
        {"a.b.c.d", false, 0},
        {"-1.2.3.4", false, 0},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_Text);
        // The sentinel must survive every rejected case, which shows that a failed parse leaves
        // the output untouched.
        uint32_t host = 0xDEADBEEF;
        ASSERT_EQ(ParseDottedQuad(test.m_Text, host), test.m_bValid);
        EXPECT_EQ(host, test.m_bValid ? test.m_Host : 0xDEADBEEF);
    }
}

TEST(BindAddressTest, HostNamesResolveToTheirFirstIPv4Address)
{
    uint32_t host = 0;
    ASSERT_TRUE(ResolveBindAddress("localhost", host));
    EXPECT_EQ(host, 0x0100007Fu);
    ASSERT_TRUE(ResolveBindAddress("127.0.0.2", host));
    EXPECT_EQ(host, 0x0200007Fu);
}
