/*
 * Checks the data archive the build produces: it is read from the binary directory, loaded as a
 * TAR archive, and each listed path must be a regular file whose bytes equal the copy under the
 * source tree's data directory. The colour tables are also checked line by line for their shape
 * and for a few known entries, and a binary that does not link an embedded archive must report an
 * empty one.
 */
#include "TestSupport/FileTestSupport.h"

#include "Engine/Tar.h"
#include "Platform/EmbeddedArchive.h"

#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <vector>

using namespace Tessel3D;

namespace
{

// The archive the build packs from data/ and links into the server.
class DataArchiveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Bytes = FileTest::ReadRealFile(FileTest::TreePath("VORTAN_BINARY_DIR", "data/data.tar"));
        ASSERT_FALSE(m_Bytes.empty()) << "data.tar was not built";
        ASSERT_TRUE(m_Archive.Load(MakeRef<CMemoryStream>(m_Bytes.data(), m_Bytes.size()).Get()));
    }

    std::string Read(std::string_view path) { return FileTest::ReadAll(m_Archive.Open(path, false).Get()); }

    std::string m_Bytes;
    CTARArchive m_Archive;
};

const char* const ENUM_HEADERS[] = {"/RivoInterface/RivoOneEnums.h", "/RivoInterface/RivoTwoEnums.h",
                                    "/RivoInterface/RivoThreeEnums.h", "/RivoInterface/RivoFourEnums.h"};
const char* const COLOUR_TABLES[] = {"/vehiclecolours.conf", "/vehiclecolours_two.conf", "/vehiclecolours_three.conf",
                                     "/vehiclecolours_four.conf", "/vehiclecolours_zeb.conf"};

} // namespace

TEST_F(DataArchiveTest, HoldsEveryDataFileAsARegularFileWithItsBytes)
{
    std::vector<std::string> paths(std::begin(ENUM_HEADERS), std::end(ENUM_HEADERS));
    paths.insert(paths.end(), std::begin(COLOUR_TABLES), std::end(COLOUR_TABLES));
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        std::string data = Read(path);
        EXPECT_FALSE(data.empty());
        EXPECT_EQ(data, FileTest::ReadRealFile(FileTest::TreePath("VORTAN_SOURCE_DIR", "data" + path)));
    }
    // Equal counts mean the archive holds nothing beyond the listed files, and typeflag '0' marks
    // a regular file in the TAR format.
    EXPECT_EQ(m_Archive.GetHeaders().size(), paths.size());
    for (const auto& record : m_Archive.GetHeaders())
        EXPECT_EQ(record.typeFlag, '0') << record.name;
}

TEST_F(DataArchiveTest, ColourTablesHoldOnlyCommentsAndEntries)
{
    for (const char* path : COLOUR_TABLES)
    {
        std::istringstream lines(Read(path));
        std::string line;
        int lineNumber = 0;
        while (std::getline(lines, line))
        {
            ++lineNumber;
            // Lines starting with '#' are comments; each other line must hold three to five
            // integers and nothing else.
            if (line.starts_with('#'))
                continue;
            std::istringstream fields(line);
            std::vector<int> numbers;
            for (int number; fields >> number;)
                numbers.push_back(number);
            // eof after the loop means reading stopped at the end of the line, not at a field that
            // is not an integer.
            EXPECT_TRUE(fields.eof() && numbers.size() >= 3 && numbers.size() <= 5) << path << "[" << lineNumber << "]";
            // Every number after the first must fit in 0 to 255.
            for (size_t i = 1; i < numbers.size(); ++i)
                EXPECT_TRUE(numbers[i] >= 0 && numbers[i] <= 255) << path << "[" << lineNumber << "]";
        }
    }
    EXPECT_EQ(Read("/vehiclecolours_zeb.conf"), Read("/vehiclecolours_three.conf"));
    // The fourth game has no default colours: its table is a single comment line.
    std::string four = Read("/vehiclecolours_four.conf");
    EXPECT_TRUE(four.starts_with('#'));
    // The only newline is the final character, so the file is exactly one line.
    EXPECT_EQ(four.find('\n'), four.size() - 1);
}

TEST_F(DataArchiveTest, ColourTablesCarryTheKnownCombinations)
{
    auto countLines = [](const std::string& table, const std::string& prefix)
    {
        std::istringstream lines(table);
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.starts_with(prefix);
        return count;
    };
    std::string one = Read("/vehiclecolours.conf");
    // The newlines on both sides make the match a whole line rather than part of a longer one.
    EXPECT_NE(one.find("\n106 1 3\n"), std::string::npos);
    EXPECT_EQ(countLines(one, "106 "), 1);
    EXPECT_EQ(countLines(one, "119 "), 8);
    EXPECT_NE(one.find("\n119 54 1\n"), std::string::npos);
    EXPECT_NE(one.find("\n119 14 1\n"), std::string::npos);
    EXPECT_NE(Read("/vehiclecolours_three.conf").find("\n446 1 31 1 0\n"), std::string::npos);
}

TEST(EmbeddedArchive, IsAbsentFromBinariesThatDoNotLinkIt)
{
    EXPECT_TRUE(Platform::GetEmbeddedArchive().empty());
}
