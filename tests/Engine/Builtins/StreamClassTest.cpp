/*
 * Tests the script Stream class by wrapping an in-memory stream in a script object and calling its
 * native methods through the host. Each test then checks the returned values, the error texts and
 * the bytes left in memory. The fixture keeps its own reference to the memory stream, so the
 * written bytes, the reference count and the position can be inspected beside the script object.
 * Reads and writes share one position, so each test's calls run in the order the stream would see
 * them.
 */
#include "Engine/Log.h"
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessel3D;
using namespace std::string_literals;

namespace
{

class StreamClassTest : public testing::Test
{
protected:
    // A Stream object over a memory stream holding the bytes.
    void Open(std::string_view bytes)
    {
        // The stream is rewound after filling so that script reads start at the first byte; each
        // Open replaces any earlier stream and object.
        m_pMemory = MakeRef<CUnlimitedStream>();
        m_pMemory->Write(bytes.data(), bytes.size());
        m_pMemory->Seek(0, SEEK_ORIGIN_START);
        m_Stream = MakeStreamObject(m_Host, m_pMemory.Get());
    }

    // Calls a Stream method with the fixture's object as 'this' and forwards any extra arguments
    // as script arguments.
    SCallResult Call(const char* method, auto&&... args)
    {
        return CallNative(m_Host, "Stream", method, m_Stream.Get(), args...);
    }

    // Copies the whole buffer whatever the current position is, so it shows every byte written
    // since Open.
    std::string Written() const
    {
        return std::string(reinterpret_cast<const char*>(m_pMemory->GetBuffer()), m_pMemory->GetSize());
    }

    CScriptingHost m_Host;
    // Kept beside the script object so tests can rewind it, read its buffer and check its
    // reference count.
    TRef<CUnlimitedStream> m_pMemory;
    TRef<CBaseObject> m_Stream;
};

} // namespace

TEST_F(StreamClassTest, ReadsLittleEndianNumbersWithTheirExtension)
{
    // The 16 bytes of 0xFF feed the first five reads exactly (1 + 1 + 2 + 4 + 8). Then 4 float
    // bytes, 8 double bytes and 4 int32 bytes bring the position to 32, leaving one trailing byte
    // of the 33.
    Open(std::string(16, '\xFF') + "\x00\x00\xC0\x3F"s + "\x00\x00\x00\x00\x00\x00\xF8\x3F"s + "\xFE\xFF\xFF\xFF\x01"s);
    EXPECT_EQ(Call("readUInt8").Integer(), 255);
    EXPECT_EQ(Call("readInt8").Integer(), -1);
    EXPECT_EQ(Call("readUInt16").Integer(), 65535);
    EXPECT_EQ(Call("readUInt32").Integer(), -1) << "the signed value of the same bits";
    SCallResult wide = Call("readUInt64");
    // The 64-bit read comes back as a long-integer argument rather than a plain integer.
    EXPECT_EQ(wide.m_pValue->GetType(), ARGUMENT_LONGINTEGER);
    EXPECT_EQ(wide.Number<int64_t>(), -1);
    EXPECT_EQ(Call("readFloat").Float(), 1.5f);
    EXPECT_EQ(Call("readDouble").Number<double>(), 1.5);
    EXPECT_EQ(Call("readInt32").Integer(), -2);
    EXPECT_EQ(GetProperty(m_Host, m_Stream.Get(), "position").Number<int64_t>(), 32);
    EXPECT_EQ(GetProperty(m_Host, m_Stream.Get(), "length").Number<int64_t>(), 33);
    EXPECT_EQ(Call("readInt16").m_Error, "unable to read") << "one byte left";
}

TEST_F(StreamClassTest, WritesNumbersConvertedToTheirWidth)
{
    Open("");
    ASSERT_TRUE(Call("writeInt16", -2).m_bOk);
    ASSERT_TRUE(Call("writeUInt32", int64_t(4294967295)).m_bOk);
    ASSERT_TRUE(Call("writeUInt8", 257).m_bOk);
    ASSERT_TRUE(Call("writeFloat", 1.5).m_bOk);
    ASSERT_TRUE(Call("writeInt64", -1).m_bOk);
    // Trace of the expected bytes: -2 as int16 gives FE FF, 4294967295 gives four FF, 257 keeps
    // only its low byte 01, the float takes four bytes and -1 as int64 takes eight FF, so 2 + 4 +
    // 1 + 4 + 8 = 19 bytes.
    EXPECT_EQ(Written(), std::string("\xFE\xFF\xFF\xFF\xFF\xFF\x01\x00\x00\xC0\x3F", 11) + std::string(8, '\xFF'));
    // Arguments are type-checked: a string is not taken as an integer, nor a boolean as a number.
    EXPECT_EQ(Call("writeInt8", "x").m_Error, "Expected integer for argument 1");
    EXPECT_EQ(Call("writeDouble", true).m_Error, "Expected number for argument 1");
}

TEST_F(StreamClassTest, BytesAndStrings)
{
    Open("");
    ASSERT_TRUE(Call("writeString", "h\xC3\xA9").m_bOk);
    ASSERT_TRUE(Call("writeBytes", "ab").m_bOk);
    ASSERT_TRUE(Call("writeBytes", MakeRef<CArgumentBytes>("\x00\x01", 2)).m_bOk);
    // writeString puts the length byte 3 before the three UTF-8 bytes. writeBytes takes both a
    // script string and a bytes argument and writes either without a prefix.
    EXPECT_EQ(Written(), std::string("\x03h\xC3\xA9"
                                     "ab\x00\x01",
                                     8));
    EXPECT_EQ(Call("writeBytes", 5).m_Error, "Expected bytes for argument 1");

    // Rewinding through the fixture's reference also moves the script object's position, since
    // both use the same stream.
    m_pMemory->Seek(0, SEEK_ORIGIN_START);
    EXPECT_EQ(Call("readString").String(), "h\xC3\xA9");
    SCallResult bytes = Call("readBytes", 3);
    ASSERT_TRUE(bytes.m_bOk);
    ASSERT_TRUE(bytes.m_pValue->IsBytes());
    EXPECT_EQ(static_cast<CArgumentBytes*>(bytes.m_pValue.Get())->GetBytes(), (std::vector<uint8_t>{'a', 'b', 0}));
    // After the three-byte read only one byte remains, so the two-byte read and the string read
    // each fail with their own message.
    EXPECT_EQ(Call("readBytes", 2).m_Error, "unable to read");
    EXPECT_EQ(Call("readString").m_Error, "unable to read string");

    m_pMemory->Seek(0, SEEK_ORIGIN_START);
    // A count far beyond the stream's 8 bytes is refused with the ordinary read error.
    EXPECT_EQ(Call("readBytes", int64_t(1) << 40).m_Error, "unable to read") << "no terabyte buffer for a short stream";
}

TEST_F(StreamClassTest, ShortWritesFail)
{
    // A read-only memory stream over two bytes makes every write fail, and each write method
    // reports its own message.
    char buffer[2] = {};
    m_Stream =
        MakeStreamObject(m_Host, MakeRef<CMemoryStream>(buffer, sizeof(buffer), CMemoryStream::ACCESS_READ).Get());
    EXPECT_EQ(Call("writeInt8", 1).m_Error, "unable to write");
    EXPECT_EQ(Call("writeBytes", "a").m_Error, "unable to write bytes");
    EXPECT_EQ(Call("writeString", "a").m_Error, "unable to write string");
}

TEST_F(StreamClassTest, ObsoleteReadLineReadsTextLines)
{
    // Covers a CRLF ending, a bare LF ending and a last line with no ending; after that, readLine
    // returns null rather than an error.
    Open("first\r\nsecond\nlast");
    EXPECT_EQ(Call("readLine").String(), "first");
    EXPECT_EQ(Call("readLine").String(), "second");
    EXPECT_EQ(Call("readLine").String(), "last");
    EXPECT_TRUE(Call("readLine").IsNull());
    // The method is registered with a nonzero obsolete flag.
    EXPECT_NE(FindNative(m_Host, "Stream", "readLine").m_Obsolete, 0);
}

TEST_F(StreamClassTest, ClosedStreamsRefuseEverything)
{
    Open("data");
    ASSERT_TRUE(Call("close").m_bOk);
    // After close only the fixture holds the memory stream, so the script object released its
    // reference right away instead of at destruction.
    EXPECT_EQ(m_pMemory->GetRefCount(), 1u) << "closing drops the stream at once";
    // close and the two properties report "already closed", while reads and writes share the
    // shorter "stream closed" message.
    EXPECT_EQ(Call("close").m_Error, "stream already closed");
    EXPECT_EQ(GetProperty(m_Host, m_Stream.Get(), "length").m_Error, "stream already closed");
    EXPECT_EQ(GetProperty(m_Host, m_Stream.Get(), "position").m_Error, "stream already closed");
    for (const char* method : {"readInt8", "readString", "readLine"})
        EXPECT_EQ(Call(method).m_Error, "stream closed") << method;
    EXPECT_EQ(Call("readBytes", 1).m_Error, "stream closed");
    EXPECT_EQ(Call("writeBytes", "x").m_Error, "stream closed");
    EXPECT_EQ(Call("writeUInt16", 1).m_Error, "stream closed");
}

TEST_F(StreamClassTest, AnOpenStreamDroppedByItsScriptIsLoggedAsAnError)
{
    std::vector<std::pair<int, std::string>> lines;
    // The lambda captures nothing, so it can pass as a plain callback; the vector's address comes
    // back to it as pUser.
    SetLogObserver([](void* pUser, int level, std::string_view line)
                   { static_cast<decltype(lines)*>(pUser)->emplace_back(level, line); },
                   &lines);
    // The first stream is dropped while still open and should log once. The second is closed first
    // and then dropped quietly, so exactly one line is expected.
    Open("data");
    m_Stream.Reset();
    Open("more");
    Call("close");
    m_Stream.Reset();
    // The observer is removed before the checks so that a failing ASSERT cannot return with the
    // observer still pointing at this stack vector.
    SetLogObserver(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LOG_ERROR);
    EXPECT_EQ(lines[0].second, "Script stream closed via garbage collection!");
    // Once the script object is gone, the last memory stream is held only by the fixture.
    EXPECT_EQ(m_pMemory->GetRefCount(), 1u);
}
