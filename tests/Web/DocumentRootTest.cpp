/*
 * Tests ResolveDocumentPath on a temporary tree, checking that a request path resolves to a
 * canonical file below htdocs, or else reports NotFound or BadRequest. Each case in the table
 * becomes a separate test named after the case, built on a fresh copy of the tree. A last test
 * resolves against a root directory that does not exist.
 */
#include "DocumentRoot.h"

#include "TestSupport/FileTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct SPathCase
{
    const char* name;
    std::string target;
    EDocumentPath result;
    const char* file; // below htdocs, when found
};

// htdocs/ with a file, a nested file, a directory, and links to a file inside and
// to one outside; "secret.txt" sits beside htdocs.
class DocumentRootTest : public testing::TestWithParam<SPathCase>
{
protected:
    // Builds a fresh tree for each case, since every parameterized test gets its own fixture.
    DocumentRootTest()
    {
        m_Directory.Write("secret.txt", "outside");
        m_Directory.Write("htdocs/index.html", "<p>");
        m_Directory.Write("htdocs/resources/chat/a b.lua", "x");
        std::filesystem::create_directories(m_Directory.path / "htdocs/empty");
        // An absolute link whose target is outside htdocs; its case expects NotFound, not the
        // file's contents.
        std::filesystem::create_symlink(m_Directory.path / "secret.txt", m_Directory.path / "htdocs/out.txt");
        // A relative link target resolves against htdocs, so in.html ends up at index.html.
        std::filesystem::create_symlink("index.html", m_Directory.path / "htdocs/in.html");
    }

    FileTest::TempDirectory m_Directory;
};

// Percent-escapes are decoded before checking, so "%2e%2e" is treated like "..". Any ".." segment,
// even one that stays inside the root, is a BadRequest. The last two cases bracket the length
// limit: "/" plus MAX_DOCUMENT_PATH letters is refused, while one letter fewer is accepted and
// simply not found.
const SPathCase PATH_CASES[] = {
    {"Plain", "/index.html", EDocumentPath::Found, "index.html"},
    {"Nested", "/resources/chat/a%20b.lua", EDocumentPath::Found, "resources/chat/a b.lua"},
    {"EncodedLetters", "/%69ndex.%68tml", EDocumentPath::Found, "index.html"},
    {"LinkInside", "/in.html", EDocumentPath::Found, "index.html"},
    {"Missing", "/nothing.txt", EDocumentPath::NotFound, nullptr},
    {"Directory", "/resources", EDocumentPath::NotFound, nullptr},
    {"DirectoryWithSlash", "/empty/", EDocumentPath::NotFound, nullptr},
    {"Root", "/", EDocumentPath::NotFound, nullptr},
    {"LinkOutside", "/out.txt", EDocumentPath::NotFound, nullptr},
    {"Parent", "/../secret.txt", EDocumentPath::BadRequest, nullptr},
    {"ParentInside", "/resources/../index.html", EDocumentPath::BadRequest, nullptr},
    {"EncodedParent", "/%2e%2e/secret.txt", EDocumentPath::BadRequest, nullptr},
    {"EncodedSlashParent", "/..%2fsecret.txt", EDocumentPath::BadRequest, nullptr},
    {"Backslash", "/..\\secret.txt", EDocumentPath::BadRequest, nullptr},
    {"EncodedBackslash", "/%5c..%5csecret.txt", EDocumentPath::BadRequest, nullptr},
    {"Nul", "/index.html%00.txt", EDocumentPath::BadRequest, nullptr},
    {"BrokenEscape", "/index%2", EDocumentPath::BadRequest, nullptr},
    {"NotHex", "/index%zz.html", EDocumentPath::BadRequest, nullptr},
    {"NoLeadingSlash", "index.html", EDocumentPath::BadRequest, nullptr},
    {"OverLong", "/" + std::string(MAX_DOCUMENT_PATH, 'a'), EDocumentPath::BadRequest, nullptr},
    {"LongestMissing", "/" + std::string(MAX_DOCUMENT_PATH - 1, 'a'), EDocumentPath::NotFound, nullptr},
};

} // namespace

TEST_P(DocumentRootTest, RequestPathsResolveOnlyToFilesBelowTheRoot)
{
    const SPathCase& test = GetParam();
    SDocumentPath resolved = ResolveDocumentPath(m_Directory.path / "htdocs", test.target);
    EXPECT_EQ(resolved.result, test.result);
    // The expected path is made canonical, so following the in.html link and any link in the
    // temporary directory's own path both compare equal to what the resolver returns.
    std::filesystem::path expected =
        test.file ? std::filesystem::canonical(m_Directory.path / "htdocs" / test.file) : std::filesystem::path();
    EXPECT_EQ(resolved.file, expected);
}

// The case name is used as the test name's suffix, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Paths, DocumentRootTest, testing::ValuesIn(PATH_CASES),
                         [](const testing::TestParamInfo<SPathCase>& info) { return info.param.name; });

TEST(DocumentRootMissingTest, NoRootDirectoryFindsNothing)
{
    FileTest::TempDirectory directory;
    // A missing root is reported as NotFound, the same as a missing file.
    EXPECT_EQ(ResolveDocumentPath(directory.path / "htdocs", "/index.html").result, EDocumentPath::NotFound);
}
