/*
 * Checks the XML that WriteDefinesXml makes from a CDefineTable: one Define element per entry in
 * insertion order, unsigned values printed unsigned, signed ones with their sign, names escaped,
 * and false for a path that cannot be opened. The fixture gives each test its own temp directory
 * named with the process id and removes it afterwards.
 */
#include "Engine/Defines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace Tessel3D;

namespace
{

// Reads the whole file as raw bytes; a file that fails to open yields an empty string, so the
// comparison fails instead of the test crashing.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class DefinesXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Directory = std::filesystem::temp_directory_path() / ("vortan-defines-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Directory);
    }
    void TearDown() override { std::filesystem::remove_all(m_Directory); }

    std::filesystem::path m_Directory;
};

} // namespace

TEST_F(DefinesXmlTest, WritesEveryEntryInTableOrderWithItsSignedness)
{
    CDefineTable table;
    table.AddDefine("KEYSTATE_DOWN", 1);
    // This value is stored as unsigned, so it must print as 4294901760 and not as a negative
    // 32-bit number.
    table.AddUnsignedDefine("COLOUR_RED", 0xFFFF0000);
    table.AddDefine("INVALID_NETWORK_ID", -1);
    table.AddDefine("KEYSTATE_DOWN", 1); // duplicates are kept
    table.AddDefine("A<&\"B", 0);

    std::filesystem::path path = m_Directory / "Defines.xml";
    ASSERT_TRUE(WriteDefinesXml(table, path.string()));
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<Defines>\n"
                              "    <Define Name=\"KEYSTATE_DOWN\" Value=\"1\"/>\n"
                              "    <Define Name=\"COLOUR_RED\" Value=\"4294901760\"/>\n"
                              "    <Define Name=\"INVALID_NETWORK_ID\" Value=\"-1\"/>\n"
                              "    <Define Name=\"KEYSTATE_DOWN\" Value=\"1\"/>\n"
                              "    <Define Name=\"A&lt;&amp;&quot;B\" Value=\"0\"/>\n"
                              "</Defines>\n");
}

TEST_F(DefinesXmlTest, AnEmptyTableWritesAnEmptyRoot)
{
    std::filesystem::path path = m_Directory / "Defines.xml";
    ASSERT_TRUE(WriteDefinesXml(CDefineTable(), path.string()));
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Defines/>\n");
}

TEST_F(DefinesXmlTest, FailsWhenTheFileCannotBeCreated)
{
    // The directory "missing" is never created, so the file cannot be opened and the writer must
    // return false.
    EXPECT_FALSE(WriteDefinesXml(CDefineTable(), (m_Directory / "missing" / "Defines.xml").string()));
}
