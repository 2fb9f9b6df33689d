/*
 * Tests CFileChecks, which keeps, for each anticheat file, its game path, its source path and an
 * MD5 digest read through a CFileSystem. It also writes a request listing the game paths and
 * checks a client's reply of digests against the stored entries. The fixture mounts a temporary
 * directory and captures the log, so the messages AddFile logs and the bytes it writes can be
 * compared exactly.
 */
#include "Game/FileChecks.h"

#include "Engine/FileSystem.h"
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Tessel3D;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

namespace
{

class FileChecksTest : public testing::Test
{
protected:
    // The temporary directory is declared before the file system, so it already exists when this
    // constructor mounts it.
    FileChecksTest() { m_FileSystem.AddDirectoryMount(m_Directory.path.string()); }

    FileTest::TempDirectory m_Directory;
    CFileSystem m_FileSystem;
    CFileChecks m_Checks;
    CLogCapture m_Log;
};

} // namespace

TEST_F(FileChecksTest, DigestIsTheMD5AsFourLittleEndianWords)
{
    // MD5("abc") = 90 01 50 98 3c d2 4f b0 d6 96 3f 7d 28 e1 7f 72.
    m_Directory.Write("checks/abc.dat", "abc");
    // A million 'a's span many 1024-byte blocks: 7707d6ae 4e027c70 eea2a935 c2296f21.
    m_Directory.Write("checks/big.dat", std::string(1000000, 'a'));
    ASSERT_TRUE(m_Checks.AddFile("data/abc.dat", "checks/abc.dat", m_FileSystem));
    // A leading slash in the source still finds the file in the mount, and the entry keeps the
    // source exactly as given.
    ASSERT_TRUE(m_Checks.AddFile("data/big.dat", "/checks/big.dat", m_FileSystem));
    // Each digest word is four MD5 bytes read little-endian, so the bytes 90 01 50 98 give
    // 0x98500190.
    EXPECT_THAT(m_Checks.GetEntries(),
                ElementsAre(FieldsAre("data/abc.dat", "checks/abc.dat",
                                      ElementsAre(0x98500190u, 0xb04fd23cu, 0x7d3f96d6u, 0x727fe128u)),
                            FieldsAre("data/big.dat", "/checks/big.dat",
                                      ElementsAre(0xaed60777u, 0x707c024eu, 0x35a9a2eeu, 0x216f29c2u))));
    EXPECT_THAT(m_Log.Lines(), ElementsAre("Adding anticheat file checks/abc.dat. Game path: data/abc.dat",
                                           "Adding anticheat file /checks/big.dat. Game path: data/big.dat"));
}

TEST_F(FileChecksTest, BlankAndUnreadableSourcesAreSkippedWithAWarning)
{
    // An empty source is refused before any read, and a missing one after its read fails. Both log
    // the "Adding" line first, then a warning, and neither adds an entry.
    EXPECT_FALSE(m_Checks.AddFile("data/a.dat", "", m_FileSystem));
    EXPECT_FALSE(m_Checks.AddFile("data/b.dat", "missing.dat", m_FileSystem));
    EXPECT_THAT(m_Checks.GetEntries(), IsEmpty());
    EXPECT_THAT(m_Log.Lines(),
                ElementsAre("Adding anticheat file . Game path: data/a.dat", "An anticheat file path is blank.",
                            "Adding anticheat file missing.dat. Game path: data/b.dat",
                            "Failed to read anticheat file missing.dat."));
    EXPECT_THAT(m_Log.Levels(), ElementsAre(LOG_INFO, LOG_WARN, LOG_INFO, LOG_WARN));
}

TEST_F(FileChecksTest, RequestListsTheGamePathsInOrder)
{
    m_Directory.Write("a.dat", "a");
    ASSERT_TRUE(m_Checks.AddFile("data/a.dat", "a.dat", m_FileSystem));
    // Two entries may share one source file.
    ASSERT_TRUE(m_Checks.AddFile("b", "a.dat", m_FileSystem));
    CUnlimitedStream request;
    m_Checks.WriteRequest(&request);
    std::vector<uint8_t> bytes(request.GetBuffer(), request.GetBuffer() + request.GetSize());
    // The request is a 32-bit little-endian count of 2, then each game path as a length byte and
    // its characters: 10 for "data/a.dat" and 1 for "b".
    EXPECT_THAT(bytes, ElementsAre(2, 0, 0, 0, 10, 'd', 'a', 't', 'a', '/', 'a', '.', 'd', 'a', 't', 1, 'b'));
}

TEST_F(FileChecksTest, ReplyPassesOnlyWithEveryDigestInOrder)
{
    for (const char* name : {"one", "two", "three"})
    {
        m_Directory.Write(name, name);
        ASSERT_TRUE(m_Checks.AddFile(std::string("game/") + name, name, m_FileSystem));
    }
    // The reply as a client writes it: count, then each entry's four words.
    auto reply = [&](uint32_t count, size_t digests, int corrupted = -1)
    {
        auto pStream = MakeRef<CUnlimitedStream>();
        WriteValue(pStream.Get(), count);
        for (size_t i = 0; i < digests; ++i)
        {
            // XOR with 1 flips the low bit of every word of the entry numbered corrupted, so only
            // that entry mismatches.
            for (uint32_t word : m_Checks.GetEntries()[i].m_Digest)
                WriteValue(pStream.Get(), static_cast<int>(i) == corrupted ? word ^ 1 : word);
        }
        // The stream is rewound so that CheckReply reads from the count.
        pStream->Seek(0, SEEK_ORIGIN_START);
        return pStream;
    };
    struct SCase
    {
        TRef<CUnlimitedStream> m_pReply;
        EFileCheckVerdict m_Verdict;
        const char* m_pMismatch;
    };
    const SCase cases[] = {
        {reply(3, 3), EFileCheckVerdict::Passed, nullptr},
        {reply(2, 2), EFileCheckVerdict::WrongCount, nullptr},
        {reply(3, 3, 1), EFileCheckVerdict::Mismatch, "game/two"},
        {reply(3, 2), EFileCheckVerdict::Mismatch, "game/three"},
    };
    // A count other than the number of entries gives WrongCount without naming an entry. A flipped
    // digest names its own entry, and a reply that runs out after two digests names the third.
    for (const SCase& test : cases)
    {
        const SFileCheckEntry* pMismatch = nullptr;
        EXPECT_EQ(m_Checks.CheckReply(test.m_pReply.Get(), pMismatch), test.m_Verdict);
        EXPECT_EQ(pMismatch ? pMismatch->m_GamePath : "-", test.m_pMismatch ? test.m_pMismatch : "-");
    }
    // With no entries, a zero count alone passes.
    CFileChecks none;
    const SFileCheckEntry* pMismatch = nullptr;
    uint8_t zeroCount[4] = {};
    CMemoryStream empty(zeroCount, sizeof(zeroCount));
    EXPECT_EQ(none.CheckReply(&empty, pMismatch), EFileCheckVerdict::Passed);
}
