/*
 * Checks ComputeFileDigests against a temporary tree holding a game directory with data/a.dat and
 * a file beside it. The fixture builds that tree fresh for each test and removes it afterwards.
 * The test expects one digest per requested path, in request order. Readable relative paths with
 * either slash style get the MD5 of their content; missing, escaping, absolute or empty paths get
 * all zeros.
 */
#include "Bot/FileDigests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

class FileDigestsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The steady clock count makes the directory name differ from run to run.
        m_Base = std::filesystem::temp_directory_path() /
                 ("vortan-digests-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(m_Base / "game" / "data");
        Write(m_Base / "game" / "data" / "a.dat", "abc");
        // Same content as a.dat outside the game directory, so a zero digest for it shows the path
        // was refused, not that the content differed.
        Write(m_Base / "secret.txt", "abc");
    }
    void TearDown() override { std::filesystem::remove_all(m_Base); }

    static void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

    std::filesystem::path m_Base;
};

bool IsZero(const MD5Digest& digest)
{
    return std::all_of(std::begin(digest.bytes), std::end(digest.bytes), [](uint8_t b) { return b == 0; });
}

} // namespace

TEST_F(FileDigestsTest, ListedFilesAreHashedInOrderAndOthersGetZero)
{
    const std::vector<std::string> paths = {
        "data\\a.dat", "data/missing.dat", "data/a.dat", "../secret.txt", (m_Base / "secret.txt").string(), ""};
    std::vector<MD5Digest> digests = ComputeFileDigests((m_Base / "game").string(), paths);
    ASSERT_EQ(digests.size(), paths.size());
    MD5Digest abc = ComputeMD5("abc", 3);
    EXPECT_EQ(std::memcmp(digests[0].bytes, abc.bytes, 16), 0);
    EXPECT_TRUE(IsZero(digests[1]));
    EXPECT_EQ(std::memcmp(digests[2].bytes, abc.bytes, 16), 0);
    EXPECT_TRUE(IsZero(digests[3])) << "paths climbing out of the game directory are not read";
    EXPECT_TRUE(IsZero(digests[4])) << "absolute paths are not read";
    EXPECT_TRUE(IsZero(digests[5]));
}
