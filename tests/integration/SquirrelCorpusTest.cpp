// The Squirrel corpus run through the real server: every group is a resource
// whose cases are its script files, run in order in one environment; each case
// that fails gets a resource of its own, since the first failing script stops a
// resource. After each case the runner prints "@@end cNNN", so the lines between
// two markers are that case's output (print, error output, handler reports).

#include "LuaResources.h"
#include "TestSupport/CorpusReader.h"
#include "TestSupport/FileTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using Tessel3D::Squirrel::ReadCorpus;
using Tessel3D::Squirrel::SCorpusCase;

// One case's place: its resource and script file.
struct SPlacedCase
{
    const SCorpusCase* m_pCase;
    std::string m_Resource;
    std::string m_File;
};

std::string CaseFile(size_t number)
{
    std::string digits = std::to_string(number);
    return "c" + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits;
}

// Writes a resource whose scripts are begin.nut (the start marker) and the files.
// begin.nut collects first: the machine is shared, and the collector group counts
// what a collection frees.
void WriteCorpusResource(const ServerProcess& server, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<std::pair<std::string, std::string>> scripts = {{"begin.nut", "squirrel"}};
    std::vector<std::string> sources = {"collectgarbage();\nprint(\"@@begin\")\n"};
    for (const auto& [file, source] : files)
    {
        scripts.push_back({file + ".nut", "squirrel"});
        sources.push_back(source);
    }
    WriteScriptResource(server, name, scripts, sources);
}

// The output lines of the resource after its start marker, up to its end.
std::vector<std::string> ResourceLines(const std::string& output, const std::string& resource)
{
    std::vector<std::string> lines;
    size_t start = output.find("START: Starting resource " + resource + "...\n");
    if (start == std::string::npos || (start = output.find("@@begin\n", start)) == std::string::npos)
        return lines;
    std::istringstream stream(output.substr(start + 8));
    for (std::string line; std::getline(stream, line);)
    {
        if (line.starts_with("START: Resource " + resource + " "))
            break;
        lines.push_back(line);
    }
    return lines;
}

TEST(SquirrelCorpusTest, EveryGroupRunsThroughTheServer)
{
    std::string folder = FileTest::TreePath("VORTAN_SOURCE_DIR", "tests/data/squirrel/corpus");
    const std::vector<std::string> groups(std::begin(Tessel3D::Squirrel::CORPUS_GROUPS),
                                          std::end(Tessel3D::Squirrel::CORPUS_GROUPS));

    ServerProcess server;
    std::vector<std::vector<SCorpusCase>> corpus;
    std::vector<SPlacedCase> placed;
    std::vector<std::string> resources;
    corpus.reserve(groups.size());
    for (const std::string& group : groups)
    {
        corpus.push_back(ReadCorpus(FileTest::ReadRealFile(folder + "/" + group + ".nut")));
        std::vector<std::pair<std::string, std::string>> shared;
        size_t number = 0;
        for (const SCorpusCase& testCase : corpus.back())
        {
            std::string file = CaseFile(++number);
            if (testCase.m_bRuntimeOnly)
                continue;
            // The marker goes after the case's last line, so line numbers stay.
            std::string source = testCase.m_Program + "print(\"@@end " + file + "\")\n";
            if (!testCase.m_bFails)
            {
                shared.push_back({file, source});
                placed.push_back({&testCase, group, file});
                continue;
            }
            std::string own = group + "-" + file;
            WriteCorpusResource(server, own, {{file, source}});
            placed.push_back({&testCase, own, file});
            resources.push_back(own);
        }
        WriteCorpusResource(server, group, shared);
        resources.push_back(group);
    }
    // The whole corpus takes a while under the sanitizers (deep recursion, runaway allocation).
    WriteServerConfig(server, ResourcesToStart(resources));
    ASSERT_TRUE(server.Start({"-allowadmin"}));
    ASSERT_TRUE(server.WaitForOutput(" Resources loaded, ", std::chrono::seconds(120))) << server.GetOutput();
    std::string output = server.GetOutput();

    for (const SPlacedCase& place : placed)
    {
        SCOPED_TRACE(place.m_Resource + "/" + place.m_File + ":" + place.m_pCase->m_Title);
        std::vector<std::string> lines = ResourceLines(output, place.m_Resource);
        // The case's lines follow the start marker or the previous case's end marker.
        std::vector<std::string> caseLines;
        for (const std::string& line : lines)
        {
            if (line == "@@end " + place.m_File)
                break;
            if (line.starts_with("@@end "))
                caseLines.clear();
            else
                caseLines.push_back(line);
        }
        std::vector<std::string> expected =
            place.m_pCase->ExpectedOutput("/resources/" + place.m_Resource + "/" + place.m_File + ".nut");
        for (std::string& line : expected)
            if (line.starts_with("[error] "))
                line.erase(0, 8);
        EXPECT_EQ(caseLines, expected);
    }
}

} // namespace
