// Runs the corpus of Squirrel programs, one group per chapter of the language,
// and compares what each case prints with the output written under it.
//
// A case in tests/data/squirrel/corpus/<group>.nut:
//   //@ case: what it shows
//   program lines
//   //@ output:
//   //| one line per message
// "//@ fails" after the output marks a case that ends with an uncaught error or a
// compile error; it runs in a thread of its own. The others share one thread and
// its root table, in file order. "$SOURCE" in the output is the case's source name.

#include "ScriptRunner.h"

#include "TestSupport/CorpusReader.h"
#include "TestSupport/FileTestSupport.h"

#include <gtest/gtest.h>

namespace Tessel3D::Squirrel
{
namespace
{

class SqCorpusTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SqCorpusTest, EveryCasePrintsItsOutput)
{
    std::string group = GetParam();
    std::string path = FileTest::TreePath("VORTAN_SOURCE_DIR", "tests/data/squirrel/corpus/" + group + ".nut");
    std::vector<SCorpusCase> cases = ReadCorpus(FileTest::ReadRealFile(path));
    ASSERT_FALSE(cases.empty()) << path;

    CScriptRunner shared;
    for (size_t index = 0; index < cases.size(); ++index)
    {
        const SCorpusCase& testCase = cases[index];
        std::string sourceName = group + "-" + std::to_string(index + 1) + ".nut";
        SCOPED_TRACE(sourceName + ":" + testCase.m_Title);
        std::vector<std::string> expected = testCase.ExpectedOutput(sourceName);

        if (testCase.m_bFails)
        {
            CScriptRunner own;
            EXPECT_FALSE(own.Run(testCase.m_Program, sourceName));
            EXPECT_EQ(own.TakeOutput(), expected);
            EXPECT_EQ(own.ReleaseAll(), 0u) << "bytes leaked";
            continue;
        }
        EXPECT_TRUE(shared.Run(testCase.m_Program, sourceName));
        EXPECT_EQ(shared.TakeOutput(), expected);
    }
    EXPECT_EQ(shared.ReleaseAll(), 0u) << "bytes leaked";
}

INSTANTIATE_TEST_SUITE_P(Groups, SqCorpusTest, ::testing::ValuesIn(CORPUS_GROUPS));

} // namespace
} // namespace Tessel3D::Squirrel
