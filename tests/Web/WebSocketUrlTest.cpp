/*
 * Checks the WebSocket URL and header-line parsers against tables of inputs. A valid ws URL,
 * whatever the case of its scheme, splits into a host without IPv6 brackets, a port that defaults
 * to 80 and a target that defaults to "/". Other schemes, empty hosts, ports 0, 65536 or with
 * letters, unbracketed IPv6, user info, spaces and line breaks are all refused. Header text must
 * consist of whole CRLF-terminated "Name: value" lines, so a bare CR or LF cannot start another
 * header.
 */
#include "WebSocketUrl.h"

#include <gtest/gtest.h>

namespace
{

struct SUrlCase
{
    const char* url;
    bool valid;
    // The expected parts only matter for valid cases; refused ones leave them at these defaults.
    const char* host = "";
    const char* port = "";
    const char* target = "";
};

TEST(WebSocketUrlTest, AcceptsOnlyPlainWebSocketAddresses)
{
    const SUrlCase cases[] = {
        {"ws://127.0.0.1:9000/", true, "127.0.0.1", "9000", "/"},
        {"WS://listing.example/list?x=1", true, "listing.example", "80", "/list?x=1"},
        {"ws://localhost:9000", true, "localhost", "9000", "/"},
        {"ws://[::1]:9000/", true, "::1", "9000", "/"},
        {"ws://[::1]/", true, "::1", "80", "/"},
        {"wss://127.0.0.1/", false},
        {"http://127.0.0.1/", false},
        {"ws://", false},
        {"ws://:9000/", false},
        {"ws://host:0/", false},
        {"ws://host:65536/", false},
        {"ws://host:9x/", false},
        {"ws://::1:9000/", false},
        {"ws://user@host/", false},
        {"ws://host/a b", false},
        {"ws://host/\r\nX: y", false},
        {"ws://[::1/", false},
    };
    for (const SUrlCase& c : cases)
    {
        std::optional<SWebSocketUrl> url = ParseWebSocketUrl(c.url);
        // ASSERT rather than EXPECT, because when validity differs the parts below cannot be
        // compared.
        ASSERT_EQ(url.has_value(), c.valid) << c.url;
        if (!url)
            continue;
        EXPECT_EQ(url->host, c.host) << c.url;
        EXPECT_EQ(url->port, c.port) << c.url;
        EXPECT_EQ(url->target, c.target) << c.url;
    }
}

TEST(WebSocketUrlTest, HeaderLinesCannotSmuggleAnotherHeader)
{
    std::optional<HeaderLines> lines = ParseHeaderLines("User-Agent: Tessel3D/1 (Linux)\r\nX-A:b\r\n");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (HeaderLines{{"User-Agent", "Tessel3D/1 (Linux)"}, {"X-A", "b"}}));
    // Empty text parses as a list with no lines.
    EXPECT_TRUE(ParseHeaderLines(""));
    for (const char* text :
         {"no colon\r\n", ": empty name\r\n", "Bad Name: x\r\n", "A: b\rC: d\r\n", "A: b\nC: d", "A: b\r\n\r\n"})
        EXPECT_FALSE(ParseHeaderLines(text)) << text;
}

} // namespace
