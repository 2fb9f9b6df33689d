/*
 * Specifies the text reader and writer on top of byte streams. The reader picks an encoding from a
 * leading byte-order marker, otherwise reads UTF-8, and always returns UTF-8: the whole text, one
 * line at a time, or a single code point. The writer puts a UTF-8 marker in front only when it
 * starts at stream position zero and the marker is enabled.
 */
#include "Engine/TextStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessel3D;
using Bytes = std::vector<uint8_t>;

namespace
{

TRef<CUnlimitedStream> StreamOf(const Bytes& bytes)
{
    auto stream = MakeRef<CUnlimitedStream>();
    stream->Write(bytes.data(), bytes.size());
    // Rewinds so that the reader starts at the first byte instead of the end.
    stream->Seek(0, SEEK_ORIGIN_START);
    return stream;
}

Bytes Contents(CUnlimitedStream& stream)
{
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
}

} // namespace

TEST(TextReader, DetectsTheEncodingFromTheMarker)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::optional<std::string> text;
    };
    // UTF-16LE input comes back as UTF-8, and the trailing odd byte 'x' is dropped. FF FE 00 00 is
    // taken as UTF-16LE, so its zero unit becomes a NUL character. Big-endian markers give no text
    // at all, and later reads return nothing.
    const Case cases[] = {
        {"utf-8 marker", {0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9}, "h\xC3\xA9"},
        {"no marker", {'h', 0xC3, 0xA9}, "h\xC3\xA9"},
        {"empty", {}, ""},
        {"utf-16le", {0xFF, 0xFE, 'h', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 'x'}, "h\xC3\xA9\xF0\x9F\x98\x80"},
        {"utf-32le marker read as utf-16le", {0xFF, 0xFE, 0, 0, 'a', 0}, std::string("\0a", 2)},
        {"utf-16be", {0xFE, 0xFF, 0, 'a'}, std::nullopt},
        {"utf-32be", {0, 0, 0xFE, 0xFF, 0, 0, 0, 'a'}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextReader reader(StreamOf(c.bytes).Get());
        EXPECT_EQ(reader.LoadText(), c.text);
        if (!c.text)
        {
            EXPECT_EQ(reader.ReadLine(100), std::nullopt);
            EXPECT_EQ(reader.ReadCharacter(), std::nullopt);
        }
    }
}

TEST(TextReader, StartsWithoutMarkerAtTheStreamPosition)
{
    auto stream = StreamOf({'s', 'k', 'i', 'p', 'a', 'b'});
    // The marker is looked for at the current position, not at byte zero.
    stream->Seek(4, SEEK_ORIGIN_START);
    CTextReader reader(stream.Get());
    EXPECT_EQ(reader.LoadText(), "ab");
}

TEST(TextReader, ReadsLinesAndCharacters)
{
    // CR LF and a bare LF both end a line. In "two\r\r\n", only the CR directly before the LF is
    // removed.
    auto stream = StreamOf({'o', 'n', 'e', '\r', '\n', '\n', 't', 'w', 'o', '\r', '\r', '\n', 'l', 'a', 's', 't'});
    CTextReader reader(stream.Get());
    EXPECT_EQ(reader.ReadLine(100), "one");
    EXPECT_EQ(reader.ReadLine(100), "");
    EXPECT_EQ(reader.ReadLine(100), "two\r"); // only one carriage return goes
    // ReadCharacter takes one code point from the middle of a line, and the next ReadLine
    // continues after it.
    EXPECT_EQ(reader.ReadCharacter(), U'l');
    EXPECT_EQ(reader.ReadLine(100), "ast");
    // The end of input is nullopt, unlike an empty line, which is "".
    EXPECT_EQ(reader.ReadLine(100), std::nullopt);
    EXPECT_EQ(reader.ReadCharacter(), std::nullopt);
}

TEST(TextReader, LongLinesComeInBufferSizedPieces)
{
    std::string line(150, 'x');
    line += "\xF0\x9F\x98\x80"; // a surrogate pair at units 150 and 151
    line += "\n";
    auto stream = StreamOf(Bytes(line.begin(), line.end()));
    CTextReader reader(stream.Get());
    // A size of N returns at most N - 1 units, so 100 yields 99 characters.
    EXPECT_EQ(reader.ReadLine(100), std::string(99, 'x'));
    // A full buffer ending in the high half of a pair leaves the pair whole for the next call.
    EXPECT_EQ(reader.ReadLine(53), std::string(51, 'x'));
    // The pair comes whole and the newline is consumed, so the next call is at the end.
    EXPECT_EQ(reader.ReadLine(53), "\xF0\x9F\x98\x80");
    EXPECT_EQ(reader.ReadLine(53), std::nullopt);
}

TEST(TextReader, ReadCharacterJoinsSurrogatePairs)
{
    // After the marker: a surrogate pair, then a lone high half, then 'a'.
    CTextReader reader(StreamOf({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8, 'a', 0}).Get());
    EXPECT_EQ(reader.ReadCharacter(), U'\U0001F600');
    EXPECT_EQ(reader.ReadCharacter(), char32_t(0xD800)); // a lone high half comes alone
    EXPECT_EQ(reader.ReadCharacter(), U'a');
    EXPECT_EQ(reader.ReadCharacter(), std::nullopt);
}

TEST(TextWriter, WritesTheMarkerOnlyAtTheStartOfTheStream)
{
    auto stream = MakeRef<CUnlimitedStream>();
    {
        CTextWriter writer(stream.Get());
        ASSERT_TRUE(writer.Write("h\xC3\xA9"));
        ASSERT_TRUE(writer.Write(" 42"));
    }
    {
        CTextWriter writer(stream.Get()); // not at position 0: no second marker
        ASSERT_TRUE(writer.Write("!"));
    }
    // The UTF-8 marker appears once, from the first writer only.
    EXPECT_EQ(Contents(*stream), (Bytes{0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9, ' ', '4', '2', '!'}));

    auto bare = MakeRef<CUnlimitedStream>();
    // false turns the marker off even at position zero.
    CTextWriter noMarker(bare.Get(), false);
    ASSERT_TRUE(noMarker.Write("x"));
    EXPECT_EQ(Contents(*bare), Bytes{'x'});
}

TEST(TextWriter, AMarkerThatDoesNotFitFailsTheWrite)
{
    uint8_t small[2];
    auto full = MakeRef<CMemoryStream>(small, sizeof(small), CMemoryStream::ACCESS_WRITE);
    CTextWriter marked(full.Get());
    EXPECT_FALSE(marked.Write("a")); // the marker does not fit
}
