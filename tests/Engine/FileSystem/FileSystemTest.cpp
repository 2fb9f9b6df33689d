/*
 * Tests CFileSystem with a real directory mount added before a TAR archive built in memory: reads
 * find the real file when one exists, enumeration merges both mounts, writable opens and creation
 * reach only the directory, and Replace puts a new file in place only once its writer succeeds.
 * Logical paths work with or without a leading '/'. Separate tests cover CMountedPath joining
 * logical paths onto a base directory, and CFileMgr::MakeDirectory, which accepts an existing
 * directory and throws XErrnoException when the parent is missing.
 */
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/TarBuilder.h"

#include "Engine/Exception.h"
#include "Engine/FileSystem.h"
#include "Engine/Tar.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

using namespace Tessel3D;
using FileTest::TempDirectory;
using TarTest::Archive;
using TarTest::Member;
namespace fs = std::filesystem;

namespace
{

// The working-directory mount first and an archive second, as the server mounts them.
class FileSystemTest : public testing::Test
{
protected:
    FileSystemTest()
        : m_ArchiveBytes(Archive(Member{.name = "vehiclecolours.conf", .data = "archived"},
                                 Member{.name = "shared/b.txt", .data = "archived b"},
                                 Member{.name = "shared/c.txt", .data = "archived c"},
                                 Member{.name = "RivoInterface/RivoOneEnums.h", .data = "enum"}))
    {
        // Added before the archive; the shadowing tests expect this mount's files to win.
        m_FileSystem.AddDirectoryMount(m_Base.path.string());
        auto pArchive = std::make_unique<CTARArchive>();
        // The archive is loaded before ownership moves into the file system, so a failed load is
        // reported here rather than as missing files later.
        EXPECT_TRUE(pArchive->Load(MakeRef<CMemoryStream>(m_ArchiveBytes.data(), m_ArchiveBytes.size()).Get()));
        m_FileSystem.AddMount(std::move(pArchive));
    }

    std::string Read(std::string_view path) { return FileTest::ReadAll(m_FileSystem.Open(path, false).Get()); }

    TempDirectory m_Base;
    std::string m_ArchiveBytes;
    CFileSystem m_FileSystem;
};

} // namespace

TEST_F(FileSystemTest, RealFileShadowsTheArchivedOne)
{
    EXPECT_EQ(Read("/vehiclecolours.conf"), "archived");
    // The leading slash is optional.
    EXPECT_EQ(Read("vehiclecolours.conf"), "archived");

    m_Base.Write("vehiclecolours.conf", "real");
    EXPECT_EQ(Read("/vehiclecolours.conf"), "real");
    EXPECT_EQ(Read("vehiclecolours.conf"), "real");
    EXPECT_EQ(Read("RivoInterface/RivoOneEnums.h"), "enum");
    // A path found in neither mount opens to an empty reference.
    EXPECT_FALSE(m_FileSystem.Open("/missing.txt", false));
}

TEST_F(FileSystemTest, EnumerateListsEachNameOnceRealEntriesFirst)
{
    m_Base.Write("shared/b.txt", "real b");
    m_Base.Write("shared/d.txt", "real d");
    for (const char* path : {"/shared", "shared"})
    {
        std::vector<std::string> names;
        // Both path forms report entries under "/shared", and b.txt, which exists in both mounts,
        // is listed only once.
        EXPECT_TRUE(m_FileSystem.Enumerate(path,
                                           [&](const FileEntryInfo& entry)
                                           {
                                               EXPECT_EQ(entry.directory, "/shared");
                                               EXPECT_TRUE(entry.isFile);
                                               names.emplace_back(entry.name);
                                               return true;
                                           }));
        // The real directory lists in its own order; the archive's own name comes after.
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[2], "c.txt");
        EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2), (std::set<std::string>{"b.txt", "d.txt"}));
    }

    int calls = 0;
    // Returning false stops enumeration and makes Enumerate return false: the third call returns
    // false, so exactly three calls are made.
    EXPECT_FALSE(m_FileSystem.Enumerate("/shared", [&](const FileEntryInfo&) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

TEST_F(FileSystemTest, EnumerateMarksDirectoriesOfEitherMount)
{
    m_Base.Write("realdir/x.txt", "x");
    std::map<std::string, bool> isDirectory;
    m_FileSystem.Enumerate("/",
                           [&](const FileEntryInfo& entry)
                           {
                               EXPECT_EQ(entry.directory, "/");
                               isDirectory[std::string(entry.name)] = entry.isDirectory;
                               return true;
                           });
    // Directories are flagged whether they exist on disk, as realdir does, or are only implied by
    // archive member paths.
    EXPECT_EQ(isDirectory,
              (std::map<std::string, bool>{
                  {"realdir", true}, {"vehiclecolours.conf", false}, {"shared", true}, {"RivoInterface", true}}));
}

TEST_F(FileSystemTest, CreateMakesMissingParentsUnderTheDirectoryMount)
{
    // Create makes the missing new and new/deeper directories under the base before creating the
    // file.
    TRef<Stream> pStream = m_FileSystem.Create("new/deeper/file.txt");
    ASSERT_TRUE(pStream);
    EXPECT_EQ(pStream->Write("made", 4), 4u);
    pStream.Reset();
    EXPECT_EQ(FileTest::ReadRealFile(m_Base.path / "new/deeper/file.txt"), "made");
    EXPECT_TRUE(m_FileSystem.Exists("/new/deeper", false, true));

    // Creating over an archived name makes a real file that then shadows it.
    pStream = m_FileSystem.Create("/shared/c.txt");
    ASSERT_TRUE(pStream);
    pStream->Write("real c", 6);
    pStream.Reset();
    EXPECT_EQ(Read("/shared/c.txt"), "real c");
}

TEST_F(FileSystemTest, OpenWritableNeverReachesTheArchive)
{
    // With no real file present, writable opens fail even though the archive holds these names.
    EXPECT_FALSE(m_FileSystem.Open("/vehiclecolours.conf", true));
    EXPECT_FALSE(m_FileSystem.Open("/RivoInterface/RivoOneEnums.h", true));

    m_Base.Write("vehiclecolours.conf", "real");
    // Once a real file exists, the writable open reaches it.
    TRef<Stream> pStream = m_FileSystem.Open("/vehiclecolours.conf", true);
    ASSERT_TRUE(pStream);
    EXPECT_EQ(pStream->Write("REAL", 4), 4u);
    pStream.Reset();
    EXPECT_EQ(Read("/vehiclecolours.conf"), "REAL");
}

TEST_F(FileSystemTest, ExistsAsksEveryMount)
{
    m_Base.Write("real.txt", "r");
    // The second argument accepts files and the third accepts directories, so "/" only counts as
    // present when directories are allowed.
    EXPECT_TRUE(m_FileSystem.Exists("/", false, true));
    EXPECT_FALSE(m_FileSystem.Exists("/", true, false));
    EXPECT_TRUE(m_FileSystem.Exists("real.txt", true, false));
    EXPECT_FALSE(m_FileSystem.Exists("real.txt", false, true));
    EXPECT_TRUE(m_FileSystem.Exists("/RivoInterface", false, true));
    EXPECT_TRUE(m_FileSystem.Exists("RivoInterface/RivoOneEnums.h", true, false));
    EXPECT_FALSE(m_FileSystem.Exists("/RivoInterface/missing.h", true, true));
}

TEST_F(FileSystemTest, BasePathIsTheFirstExistingDirectoryMount)
{
    std::string base;
    ASSERT_TRUE(m_FileSystem.GetBasePath(base));
    EXPECT_EQ(base, m_Base.path.string() + "/");

    CFileSystem withMissingFirst;
    withMissingFirst.AddDirectoryMount((m_Base.path / "missing").string());
    withMissingFirst.AddDirectoryMount(m_Base.path.string());
    ASSERT_TRUE(withMissingFirst.GetBasePath(base));
    EXPECT_EQ(base, m_Base.path.string() + "/");

    CFileSystem archiveOnly;
    archiveOnly.AddMount(std::make_unique<CTARArchive>());
    EXPECT_FALSE(archiveOnly.GetBasePath(base));
}

TEST_F(FileSystemTest, ReplaceSwapsInTheWholeNewFileInOneStep)
{
    m_Base.Write("htdocs/res/file.bin", "old");
    // pReader keeps the old file open across the replacement.
    TRef<Stream> pReader = m_FileSystem.Open("/htdocs/res/file.bin", false);
    std::string seenWhileWriting;
    // The callback writes to a separate stream; the target keeps its old content until the
    // callback returns true.
    EXPECT_TRUE(m_FileSystem.Replace("htdocs/res/file.bin",
                                     [&](Stream* pStream)
                                     {
                                         pStream->Write("new ", 4);
                                         seenWhileWriting = Read("/htdocs/res/file.bin");
                                         return pStream->Write("content", 7) == 7;
                                     }));
    EXPECT_EQ(seenWhileWriting, "old");
    EXPECT_EQ(Read("/htdocs/res/file.bin"), "new content");
    EXPECT_EQ(FileTest::ReadAll(pReader.Get()), "old"); // whoever had it open reads on
    // Only file.bin remains in the directory, so no temporary file is left after a successful
    // replace.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_Base.path / "htdocs/res"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"file.bin"});

    // A new file in new directories, and a real file over an archived name.
    EXPECT_TRUE(m_FileSystem.Replace("/new/deeper/file.txt", [](Stream* pStream) { return true; }));
    EXPECT_TRUE(fs::is_regular_file(m_Base.path / "new/deeper/file.txt"));
    EXPECT_TRUE(m_FileSystem.Replace("/shared/c.txt", [](Stream* pStream) { return pStream->Write("real", 4) == 4; }));
    EXPECT_EQ(Read("/shared/c.txt"), "real");
}

TEST_F(FileSystemTest, FailedReplaceKeepsWhatWasThereAndLeavesNoTemporaryFile)
{
    m_Base.Write("htdocs/file.bin", "old");
    fs::create_directories(m_Base.path / "htdocs/directory");
    auto writeNew = [](Stream* pStream) { return pStream->Write("new", 3) == 3; };
    // Each case must make Replace return false: the callback reports failure, the target is a
    // directory, or the parent path is a regular file.
    struct
    {
        const char* name;
        const char* path;
        std::function<bool(Stream*)> write;
    } cases[] = {
        {"WriteFails", "/htdocs/file.bin", [](Stream* pStream) { return false; }},
        {"TargetIsADirectory", "/htdocs/directory", writeNew},
        {"UnderAFile", "/htdocs/file.bin/x", writeNew},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(m_FileSystem.Replace(test.path, test.write));
    }
    // After all three failures the old content and the directory are intact.
    EXPECT_EQ(Read("/htdocs/file.bin"), "old");
    EXPECT_TRUE(fs::is_directory(m_Base.path / "htdocs/directory"));
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(m_Base.path))
        names.insert(fs::relative(entry.path(), m_Base.path).string());
    // The base holds only the entries made above, so no temporary file survived any failed
    // replace.
    EXPECT_EQ(names, (std::set<std::string>{"htdocs", "htdocs/file.bin", "htdocs/directory"}));
}

TEST(MountedPath, MapsLogicalPathsOntoTheBase)
{
    // Base and logical path are joined with a single '/' whatever slashes either side carries; "/"
    // alone maps to the base itself, and an empty base leaves the path unchanged.
    EXPECT_EQ(CMountedPath("/srv").GetRealPath("/a/b"), "/srv/a/b");
    EXPECT_EQ(CMountedPath("/srv").GetRealPath("a/b"), "/srv/a/b");
    EXPECT_EQ(CMountedPath("/srv").GetRealPath("/"), "/srv");
    EXPECT_EQ(CMountedPath("/srv/").GetRealPath("/a"), "/srv/a");
    EXPECT_EQ(CMountedPath("").GetRealPath("/etc/x"), "/etc/x");
    // '\' is a name character, never a separator: "..\x" names a file in the base.
    EXPECT_EQ(CMountedPath("/srv").GetRealPath("/..\\x"), "/srv/..\\x");
}

TEST(MountedPath, BackslashNamesStayInsideTheBase)
{
    TempDirectory parent;
    fs::create_directories(parent.path / "base");
    CMountedPath mount((parent.path / "base").string());
    TRef<Stream> pStream = mount.Create("/..\\escaped.txt");
    ASSERT_TRUE(pStream);
    // The file lands inside base under its literal name, and nothing appears in the parent
    // directory.
    EXPECT_TRUE(fs::exists(parent.path / "base" / "..\\escaped.txt"));
    EXPECT_FALSE(fs::exists(parent.path / "escaped.txt"));
    EXPECT_TRUE(mount.Exists("..\\escaped.txt", true, false));
}

TEST(FileMgr, MakeDirectoryCreatesOneLevelAndThrowsOnRealFailures)
{
    TempDirectory temp;
    const std::string directory = (temp.path / "made").string();
    EXPECT_TRUE(CFileMgr::MakeDirectory(directory));
    EXPECT_TRUE(fs::is_directory(directory));
    // Calling it again on the existing directory also returns true.
    EXPECT_TRUE(CFileMgr::MakeDirectory(directory));

    try
    {
        // The parent no/such does not exist and only one level is made, so this must throw with
        // ENOENT.
        CFileMgr::MakeDirectory((temp.path / "no/such/parent").string());
        ADD_FAILURE() << "expected an exception";
    }
    catch (const XErrnoException& exception)
    {
        EXPECT_EQ(exception.GetCode(), static_cast<uint32_t>(ENOENT));
        // what() holds the system's message text for ENOENT.
        EXPECT_STREQ(exception.what(), "No such file or directory");
    }
}
