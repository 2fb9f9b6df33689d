/*
 * Tests the engine logger through a real Context whose log file sits in a temporary directory made
 * for each test. SetUp creates the directory. StartContext builds and initialises a Context and
 * points its logger at a new server.log. Each test then logs through the free Log functions and
 * reads the file back with ReadLinesAfterBanner, which skips the opening banner. The tests fix the
 * line format: level tags padded to ten characters, "\r\n" endings, escaping of control bytes in
 * the file and on the console, a 4095-character message cut, an optional timestamp prefix,
 * banners, the user agent and log path expansion. TearDown destroys the context before it deletes
 * the directory.
 */
#include "Engine/Log.h"
#include "Engine/Context.h"
#include "Platform/Files.h"
#include "Platform/SystemInfo.h"
#include "Version/EngineVersion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace Tessel3D;

namespace
{

// The 60-dash separator used by the banners. ReadLinesAfterBanner counts lines that end in it, and
// BannersOpenAndCloseTheLog builds the whole expected file from it.
const std::string RULE(60, '-');

// A process context whose log file lives in a fresh temporary directory.
class LogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The directory name joins the process id and the current test's name, so separate tests
        // and parallel test processes each get their own log file.
        m_Directory =
            std::filesystem::temp_directory_path() / ("vortan-log-" + std::to_string(::getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Directory);
    }
    void TearDown() override
    {
        // The context goes first because destroying it still writes the closing banner to the log
        // file, and that file must exist until then.
        m_pContext.reset();
        std::filesystem::remove_all(m_Directory);
    }

    // The timestampFormat is handed to Context. An empty string gives lines with no timestamp
    // prefix, which most tests compare against. The context is initialised before the log file is
    // attached.
    void StartContext(std::string_view timestampFormat)
    {
        m_pContext = std::make_unique<Context>(timestampFormat);
        m_pContext->Initialise();
        int fd = Platform::OpenFile(LogPath(), Platform::EFileMode::CreateAlways);
        // A negative descriptor means the file could not be created.
        ASSERT_GE(fd, 0);
        m_pContext->GetLogger().SetLogFile(MakeRef<CFileStream>(fd));
    }

    // Every test writes to the same file name, each inside its own directory.
    std::string LogPath() const { return (m_Directory / "server.log").string(); }

    // The log file's lines after the opening banner, each with its "\r\n".
    std::vector<std::string> ReadLinesAfterBanner() const
    {
        // Binary mode keeps each "\r\n" intact, so lines can be compared byte for byte.
        std::ifstream file(LogPath(), std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        std::vector<std::string> lines;
        std::string text = content.str();
        // Each '\n' stays with its line. A trailing fragment with no '\n' becomes a last line of
        // its own, so "a\r\nb" splits into "a\r\n" and "b".
        for (size_t start = 0; start < text.size();)
        {
            size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end + 1;
            lines.push_back(text.substr(start, end - start));
            start = end;
        }
        // The opening banner ends with its third rule (after any timestamp).
        int rules = 0;
        // first counts the lines consumed. ends_with is used instead of equality because a
        // timestamp may come before the rule. If fewer than three rules appear, first reaches
        // lines.size() and the result is empty.
        size_t first = 0;
        while (first < lines.size() && rules < 3)
            rules += lines[first++].ends_with(RULE + "\r\n");
        return {lines.begin() + static_cast<long>(first), lines.end()};
    }

    std::filesystem::path m_Directory;
    std::unique_ptr<Context> m_pContext;
};

} // namespace

// LOG_PLAIN lines get no tag. Every other tag is padded to ten characters, and "[CRITICAL]" fills
// all ten, so no space follows it.
TEST_F(LogTest, LinesCarryTheLevelTagAndEndInCarriageReturnLineFeed)
{
    StartContext("");
    struct Case
    {
        int level;
        const char* expected;
    };
    const Case cases[] = {
        {LOG_PLAIN, "plain\r\n"},
        {LOG_VERBOSE, "[VERBOSE] plain\r\n"},
        {LOG_DEBUG, "[DEBUG]   plain\r\n"},
        {LOG_INFO, "[INFO]    plain\r\n"},
        {LOG_WARN, "[WARN]    plain\r\n"},
        {LOG_ERROR, "[ERROR]   plain\r\n"},
        {LOG_CRITICAL, "[CRITICAL]plain\r\n"},
    };
    // The text goes in through "%s", so it is never read as a format string itself.
    for (const Case& c : cases)
        Log(c.level, "%s", "plain");
    std::vector<std::string> lines = ReadLinesAfterBanner();
    // ASSERT_EQ stops the test before the indexing below if the line count differs.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], cases[i].expected);
}

// Only one trailing '\n' is dropped. In "ends with two\n\n" the remaining '\n' is escaped to a
// backslash and 'n'. A 5000-character message comes out as 4095 characters.
TEST_F(LogTest, OneTrailingLineFeedIsDroppedAndLongMessagesAreCut)
{
    StartContext("");
    LogInfo("ends with a line feed\n");
    LogInfo("ends with two\n\n");
    LogWarning("%s", std::string(5000, 'x').c_str());
    std::vector<std::string> lines = ReadLinesAfterBanner();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[INFO]    ends with a line feed\r\n");
    EXPECT_EQ(lines[1], "[INFO]    ends with two\\n\r\n");
    EXPECT_EQ(lines[2], "[WARN]    " + std::string(4095, 'x') + "\r\n");
}

TEST_F(LogTest, ControlCharactersAreEscapedInTheFileAndOnTheConsole)
{
    StartContext("");
    struct Case
    {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"Ann: hi\r\n[WARN]    forged", "Ann: hi\\r\\n[WARN]    forged"},
        {"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
        {"bell\a\x1F\x7F", "bell\\x07\\x1F\\x7F"},
        {"csi \xC2\x9B"
         "2J, next line \xC2\x85, first C1 \xC2\x80",
         "csi \\u009B2J, next line \\u0085, first C1 \\u0080"},
        {"stray \x9B and cut \xE2\x82", "stray \\x9B and cut \\xE2\\x82"},
        {"trailing line feed\n", "trailing line feed"},
        {"Zo\xC3\xAB\tcaf\xC3\xA9 \xF0\x9F\x98\x80 \xC2\xA0\xE2\x82\xAC",
         "Zo\xC3\xAB\tcaf\xC3\xA9 \xF0\x9F\x98\x80 \xC2\xA0\xE2\x82\xAC"},
    };
    // Console output is captured so it can be compared with the file after logging.
    testing::internal::CaptureStdout();
    for (const Case& c : cases)
        LogInfo("%s", c.message.c_str());
    // A NUL cannot travel inside a "%s" string, because it would end the C string there. So it is
    // injected with "%c" and 0, and must appear as \x00.
    LogInfo("nul%cbyte", 0);
    // Colours, when the test's own output is a terminal, are not part of the text.
    std::string console = std::regex_replace(testing::internal::GetCapturedStdout(), std::regex("\x1b\\[[0-9;]*m"), "");

    std::string expectedConsole;
    for (const Case& c : cases)
        expectedConsole += c.shown + "\n";
    EXPECT_EQ(console, expectedConsole + "nul\\x00byte\n");
    std::vector<std::string> lines = ReadLinesAfterBanner();
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], "[INFO]    " + cases[i].shown + "\r\n");
    EXPECT_EQ(lines.back(), "[INFO]    nul\\x00byte\r\n");
}

// Calling the logger's Write directly, without the Log functions, still escapes the embedded
// newlines, so a multi-line report takes up a single file line.
TEST_F(LogTest, MultiLineReportsWrittenStraightToTheFileStayOneLine)
{
    StartContext("");
    m_pContext->GetLogger().Write(LOG_CRITICAL, "An unhandled exception occurred\n\nFile: a.cpp");
    std::vector<std::string> lines = ReadLinesAfterBanner();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[CRITICAL]An unhandled exception occurred\\n\\nFile: a.cpp\r\n");
}

// With "%Y-%m-%d", each line starts with the formatted time in angle brackets and a space,
// LOG_PLAIN lines included. The regex checks only the date's shape, so the test passes on any day.
TEST_F(LogTest, TimestampPrefixesEveryLineAndPlainLinesHaveNoTag)
{
    StartContext("%Y-%m-%d");
    LogError("failed");
    Log(LOG_PLAIN, "banner-like");
    std::vector<std::string> lines = ReadLinesAfterBanner();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("<\\d{4}-\\d\\d-\\d\\d> \\[ERROR\\]   failed\r\n"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("<\\d{4}-\\d\\d-\\d\\d> banner-like\r\n"))) << lines[1];
}

TEST_F(LogTest, BannersOpenAndCloseTheLog)
{
    StartContext("");
    LogInfo("between the banners");
    // Destroying the context here writes the closing banner, so the file can be checked in full.
    m_pContext.reset();

    Platform::SSystemDescription system = Platform::GetSystemDescription();
    std::string expected = RULE + "\r\n--------------------- Logging Started ----------------------\r\n" + RULE +
                           "\r\nTessel " + std::string(ENGINE_VERSION) + "\r\nPlatform: Linux\r\nLinux " +
                           system.release + " " + system.machine + "\r\n";
    // The processor line is expected only when the platform reports a non-empty brand.
    if (std::string processor = Platform::GetProcessorBrand(); !processor.empty())
        expected += processor + "\r\n";
    expected += RULE + "\r\n[INFO]    between the banners\r\n" + RULE +
                "\r\n---------------------- Logging Ended -----------------------\r\n" + RULE + "\r\n";

    std::ifstream file(LogPath(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), expected);
}

// The user agent is the engine name and version, two spaces, the system in parentheses, then each
// appended text after a space. GetContext returns the live context and null once it is destroyed.
TEST_F(LogTest, UserAgentNamesTheEngineAndTheSystem)
{
    StartContext("");
    Platform::SSystemDescription system = Platform::GetSystemDescription();
    m_pContext->AppendUserAgent("Host/2.0");
    EXPECT_EQ(m_pContext->GetUserAgent(), "Tessel3D/" + std::string(ENGINE_VERSION) + "  (Linux " + system.release +
                                              "; " + system.machine + ") Host/2.0");
    EXPECT_EQ(GetContext(), m_pContext.get());
    m_pContext.reset();
    EXPECT_EQ(GetContext(), nullptr);
}

// Initialise runs with the temporary directory as the working directory, which is restored at
// once. The later relative path still lands under m_Directory, so the context resolves log paths
// against the directory that was current when it was initialised.
TEST_F(LogTest, LogPathIsExpandedOnceAndAnExistingFileIsAppendedTo)
{
    std::filesystem::path previousDirectory = std::filesystem::current_path();
    std::filesystem::current_path(m_Directory);
    Context context("");
    context.Initialise();
    std::filesystem::current_path(previousDirectory);

    // The year is worked out the same way "%Y" formats it, from local time's tm_year plus 1900.
    std::string year = std::to_string(1900 +
                                      []
                                      {
                                          std::time_t now = std::time(nullptr);
                                          return std::localtime(&now)->tm_year;
                                      }());
    std::filesystem::path expanded = m_Directory / "logs" / year / "server.log";
    std::filesystem::create_directories(expanded.parent_path());
    // Writing "earlier run" in advance shows that OpenLogFile appends. The new opening banner must
    // follow the old text directly.
    std::ofstream(expanded, std::ios::binary) << "earlier run\r\n";

    ASSERT_TRUE(context.OpenLogFile("logs/%Y/server.log"));
    LogInfo("appended");
    std::ifstream file(expanded, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_TRUE(content.str().starts_with("earlier run\r\n" + RULE + "\r\n")) << content.str();
    EXPECT_TRUE(content.str().ends_with("[INFO]    appended\r\n")) << content.str();

    // Missing intermediate directories are created. An empty path makes OpenLogFile fail.
    EXPECT_TRUE(context.OpenLogFile("new/directory/server.log"));
    EXPECT_TRUE(std::filesystem::exists(m_Directory / "new" / "directory" / "server.log"));
    EXPECT_FALSE(context.OpenLogFile(""));
}
