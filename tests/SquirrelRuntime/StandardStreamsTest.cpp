// The line buffer of stdout and stderr: where lines are cut when no line feed
// comes, and what happens to text still buffered when the streams go.

#include "ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Tessel3D::Squirrel
{
namespace
{

// A script writing count times the byte to the stream, then the tail bytes.
std::string WriteBytes(const std::string& stream, int count, int byte, const std::string& tail)
{
    return "for (local i = 0; i < " + std::to_string(count) + "; ++i) " + stream + ".writen(" + std::to_string(byte) +
           ", 'b')\nforeach (b in [" + tail + "]) " + stream + ".writen(b, 'b')\n";
}

TEST(StandardStreamsTest, ALineWithoutLineFeedIsPassedAtTheBufferLimit)
{
    CScriptRunner runner;
    ASSERT_TRUE(runner.Run(WriteBytes("stdout", 4100, 'a', "") + "stdout.flush()", "limit.nut"));
    EXPECT_EQ(runner.TakeOutput(), (std::vector<std::string>{std::string(4096, 'a'), "aaaa"}));
    EXPECT_EQ(runner.ReleaseAll(), 0u);
}

TEST(StandardStreamsTest, ACharacterCutByTheBufferLimitIsPassedWhole)
{
    // 4095 bytes and then the two of U+00E9 and the three of U+20AC.
    CScriptRunner runner;
    ASSERT_TRUE(runner.Run(WriteBytes("stderr", 4095, 'b', "0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x0A"), "cut.nut"));
    EXPECT_EQ(runner.TakeOutput(),
              (std::vector<std::string>{"[error] " + std::string(4095, 'b'), "[error] \xC3\xA9\xE2\x82\xAC"}));
    EXPECT_EQ(runner.ReleaseAll(), 0u);
}

TEST(StandardStreamsTest, BufferedTextIsPassedWhenTheMachineDropsTheStreams)
{
    CScriptRunner runner;
    ASSERT_TRUE(runner.Run(WriteBytes("stdout", 2, 'o', "0x6B") + WriteBytes("stderr", 0, 0, "0x21"), "end.nut"));
    EXPECT_TRUE(runner.TakeOutput().empty());
    EXPECT_EQ(runner.ReleaseAll(), 0u);
    std::vector<std::string> output = runner.TakeOutput();
    std::sort(output.begin(), output.end());
    EXPECT_EQ(output, (std::vector<std::string>{"[error] !", "ook"}));
}

} // namespace
} // namespace Tessel3D::Squirrel
