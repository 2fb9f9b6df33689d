#include "Game/FileChecks.h"

#include "Engine/FileSystem.h"
#include "Engine/FileSystem/FileTestSupport.h"
#include "Engine/LogCapture.h"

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
    ASSERT_TRUE(m_Checks.AddFile("data/big.dat", "/checks/big.dat", m_FileSystem));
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
    EXPECT_FALSE(m_Checks.AddFile("data/a.dat", "", m_FileSystem));
    EXPECT_FALSE(m_Checks.AddFile("data/b.dat", "missing.dat", m_FileSystem));
    EXPECT_THAT(m_Checks.GetEntries(), IsEmpty());
    EXPECT_THAT(m_Log.Lines(),
                ElementsAre("Adding anticheat file . Game path: data/a.dat", "An anticheat file path is blank.",
                            "Adding anticheat file missing.dat. Game path: data/b.dat",
                            "Failed to read anticheat file missing.dat."));
    EXPECT_THAT(m_Log.Levels(), ElementsAre(LOG_INFO, LOG_WARN, LOG_INFO, LOG_WARN));
}
