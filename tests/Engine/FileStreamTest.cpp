/*
 * Drives CFileStream over a real descriptor from Platform::OpenFile: writing, size, modified time,
 * seeking from the end, reading at end of file, and the failure results of a bad seek origin and a
 * write to a read-only file. The fixture's Open returns an empty reference when the descriptor is
 * negative.
 */
#include "Engine/Stream.h"
#include "Platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace Tessel3D;

namespace
{

class FileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Directory = std::filesystem::temp_directory_path() / ("vortan-filestream-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Directory);
    }
    void TearDown() override { std::filesystem::remove_all(m_Directory); }

    TRef<CFileStream> Open(const char* name, Platform::EFileMode mode)
    {
        int fd = Platform::OpenFile((m_Directory / name).string(), mode);
        return fd < 0 ? TRef<CFileStream>() : MakeRef<CFileStream>(fd);
    }

    std::filesystem::path m_Directory;
};

} // namespace

TEST_F(FileStreamTest, WritesReadsSeeksAndKeepsTheModifiedTime)
{
    {
        // The inner scope drops the writer before the file is opened again for reading.
        auto file = Open("data.bin", Platform::EFileMode::CreateAlways);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Write("hello world", 11), 11u);
        EXPECT_EQ(file->GetSize(), 11u);
        ASSERT_TRUE(file->SetModifiedTime(1000000000));
    }
    auto file = Open("data.bin", Platform::EFileMode::Read);
    ASSERT_TRUE(file);
    uint64_t seconds = 0;
    ASSERT_TRUE(file->GetModifiedTime(seconds));
    EXPECT_EQ(seconds, 1000000000u);
    // Seeking -5 from the end of 11 bytes lands at offset 6, the start of "world".
    ASSERT_TRUE(file->Seek(-5, SEEK_ORIGIN_END));
    EXPECT_EQ(file->Tell(), 6u);
    char buffer[16] = {};
    EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 5u);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(file->Read(buffer, 1), 0u);
    // An origin outside the known values makes Seek fail.
    EXPECT_FALSE(file->Seek(0, 7));
    EXPECT_EQ(file->Write("x", 1), 0u); // opened read-only
    EXPECT_EQ(file->GetSize(), 11u);
}
