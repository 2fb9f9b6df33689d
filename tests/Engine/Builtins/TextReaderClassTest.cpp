/*
 * Tests the script TextReader class, built over a Stream object, for reading lines and characters,
 * handling byte order marks, and dealing with closed or invalid input. Each test opens a reader
 * from a byte string and calls its native methods through the host.
 */
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessel3D;

namespace
{

class TextReaderClassTest : public testing::Test
{
protected:
    void Open(std::string_view bytes)
    {
        TRef<CBaseObject> stream = MakeStreamObject(m_Host, bytes);
        m_Reader = Construct(m_Host, "TextReader", stream);
        // ASSERT can be used here because Open returns void; a failed construction stops the test.
        ASSERT_TRUE(m_Reader);
    }

    SCallResult Call(const char* method) { return CallNative(m_Host, "TextReader", method, m_Reader.Get()); }

    CScriptingHost m_Host;
    TRef<CBaseObject> m_Reader;
};

} // namespace

TEST_F(TextReaderClassTest, ReadsLinesWithoutTheirEnds)
{
    // The UTF-8 byte order mark is dropped and the CRLF ending removed. loadText, called after the
    // lines have run out, still returns the whole text without the mark.
    Open("\xEF\xBB\xBFh\xC3\xA9llo\r\nworld");
    EXPECT_EQ(Call("readLine").String(), "h\xC3\xA9llo");
    EXPECT_EQ(Call("readLine").String(), "world");
    EXPECT_TRUE(Call("readLine").IsNull());
    EXPECT_EQ(Call("loadText").String(), "h\xC3\xA9llo\r\nworld");
}

TEST_F(TextReaderClassTest, LongLinesComeBackIn1023UnitPieces)
{
    // The 2000 'a' characters before the newline come back as 1023 + 977, followed by "b".
    Open(std::string(2000, 'a') + "\nb");
    EXPECT_EQ(Call("readLine").String(), std::string(1023, 'a'));
    EXPECT_EQ(Call("readLine").String(), std::string(977, 'a'));
    EXPECT_EQ(Call("readLine").String(), "b");
}

TEST_F(TextReaderClassTest, CharactersJoinSurrogatePairs)
{
    // The input is a UTF-16 little-endian byte order mark, then 'A', then a surrogate pair that
    // joins into the single code point 0x1F600.
    Open(std::string("\xFF\xFE"
                     "A\x00\x3D\xD8\x00\xDE",
                     8));
    EXPECT_EQ(Call("readCharacter").Integer(), 'A');
    EXPECT_EQ(Call("readCharacter").Integer(), 0x1F600);
    EXPECT_TRUE(Call("readCharacter").IsNull());
}

TEST_F(TextReaderClassTest, BigEndianTextReadsAsNull)
{
    // Text with a big-endian mark is not read: both methods return null.
    Open("\xFE\xFF\x00h");
    EXPECT_TRUE(Call("loadText").IsNull());
    EXPECT_TRUE(Call("readLine").IsNull());
}

TEST_F(TextReaderClassTest, ClosedReadersAndBadStreams)
{
    Open("text");
    ASSERT_TRUE(Call("close").m_bOk);
    // Once the reader is closed, even a second close reports the closed reader.
    for (const char* method : {"close", "loadText", "readLine", "readCharacter"})
        EXPECT_EQ(Call(method).m_Error, "TextReader is closed") << method;

    const ScriptFunction& constructor = m_Host.GetTextReaderClass()->GetConstructor();
    // The constructor rejects an argument that is not a Stream, and also a Stream that is already
    // closed.
    EXPECT_EQ(CallFunction(m_Host, constructor, nullptr, "file.txt").m_Error, "Expected Stream for argument 1");
    TRef<CBaseObject> stream = MakeStreamObject(m_Host, "x");
    CallNative(m_Host, "Stream", "close", stream.Get());
    EXPECT_EQ(CallFunction(m_Host, constructor, nullptr, stream).m_Error, "Stream closed");
}
