/*
 * Tests how a resource resolves file paths for reading, writing, creating and existence checks.
 * The constructor lays out a directory resource race with data/laps.txt, a sibling directory other
 * holding secret.txt, an archive Pack.tar with its own meta and data/in.txt, and a directory
 * resources/pack beside it; it then loads them and keeps race. Relative paths resolve inside the
 * calling resource, paths starting with /resources reach other resources for reading only, and
 * archive resources never write. The last test checks the same rules through the script functions.
 */
#include "ScriptingFixture.h"
#include "TestSupport/TarBuilder.h"

using namespace Tessel3D;

namespace
{

class ResourceFilesTest : public ScriptingTest
{
protected:
    ResourceFilesTest()
    {
        WriteMeta("race", "");
        Write("resources/race/data/laps.txt", "3 laps");
        Write("resources/other/secret.txt", "secret");
        Write("resources/Pack.tar",
              TarTest::Archive(TarTest::Member{"meta.xml", "<meta/>"}, TarTest::Member{"data/in.txt", "packed"}));
        Write("resources/pack/unused.txt", "");
        LoadAll();
        m_pRace = Manager().FindResource("race");
    }

    // Reads the whole stream; opens that are refused are expected to give "<missing>" here.
    static std::string Contents(const TRef<Stream>& pStream) { return FileTest::ReadAll(pStream.Get()); }

    CResource* m_pRace;
};

} // namespace

TEST_F(ResourceFilesTest, PathsThatClimbOrWriteOutsideAreRefused)
{
    // Each case opens path for reading or writing and expects the text it gets. A path with a ".."
    // segment is refused even when it ends back inside /resources, and an absolute /resources path
    // opens for reading but not for writing.
    struct SCase
    {
        std::string path;
        bool bWrite;
        std::string contents;
    } cases[] = {
        {"data/laps.txt", false, "3 laps"},
        {"data/laps.txt", true, "3 laps"},
        {"../other/secret.txt", false, "<missing>"},
        {"data/..", false, "<missing>"},
        {"data/a..b.txt", false, "<missing>"},
        {"/resources/other/secret.txt", false, "secret"},
        {"/resources/other/secret.txt", true, "<missing>"},
        {"/resources/../resources/other/secret.txt", false, "<missing>"},
        // Writing opens existing files only.
        {"data/new.txt", true, "<missing>"},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(Contents(m_pRace->OpenFile(test.path, test.bWrite)), test.contents) << test.path << test.bWrite;

    // CreateFile refuses absolute paths, even one into race itself, as well as paths that climb
    // with "..".
    for (const char* pPath : {"/resources/race/x.txt", "../x.txt", "a/../../x.txt"})
        EXPECT_FALSE(m_pRace->CreateFile(pPath)) << pPath;
    EXPECT_FALSE(m_pRace->FileExists("../other/secret.txt", true, true));
    EXPECT_FALSE(std::filesystem::exists(m_Directory.path / "x.txt"));
}

TEST_F(ResourceFilesTest, CreateMakesDirectoriesAndReplacesFiles)
{
    // The missing parent directories saves and slot1 are created on the way.
    TRef<Stream> pCreated = m_pRace->CreateFile("saves/slot1/game.sav");
    ASSERT_TRUE(pCreated);
    pCreated->Write("new", 3);
    // The stream is released before the file is read back.
    pCreated.Reset();
    EXPECT_EQ(Read("resources/race/saves/slot1/game.sav"), "new");
    // Creating a file that already exists truncates it to empty.
    ASSERT_TRUE(m_pRace->CreateFile("data/laps.txt"));
    EXPECT_EQ(Read("resources/race/data/laps.txt"), "");

    // FileExists matches files only when bFiles is set and directories only when bDirectories is
    // set; an absolute /resources path works for the check too.
    struct SCase
    {
        std::string path;
        bool bFiles;
        bool bDirectories;
        bool bExists;
    } cases[] = {
        {"saves/slot1/game.sav", true, false, true},
        {"saves/slot1/game.sav", false, true, false},
        {"saves", false, true, true},
        {"saves", true, false, false},
        {"missing.txt", true, true, false},
        {"/resources/other/secret.txt", true, false, true},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(m_pRace->FileExists(test.path, test.bFiles, test.bDirectories), test.bExists) << test.path;
}

TEST_F(ResourceFilesTest, ArchiveResourcesAreReadOnly)
{
    // With the plain pack directory gone, the reload serves resource pack from Pack.tar, and the
    // upper-case lookup "PACK" still finds it.
    std::filesystem::remove_all(m_Directory.path / "resources/pack");
    LoadAll();
    CResource* pPack = Manager().FindResource("PACK");
    ASSERT_TRUE(pPack);
    EXPECT_EQ(Contents(pPack->OpenFile("data/in.txt", false)), "packed");
    // Opening for writing and creating both fail on the archive, while existence checks still see
    // its entries, with data as a directory and in.txt as a file.
    EXPECT_FALSE(pPack->OpenFile("data/in.txt", true));
    EXPECT_FALSE(pPack->CreateFile("data/out.txt"));
    EXPECT_TRUE(pPack->FileExists("data", false, true));
    EXPECT_TRUE(pPack->FileExists("data/in.txt", true, false));
    EXPECT_FALSE(pPack->FileExists("data/in.txt", false, true));
    // Relative paths never fall through to the root of the file system.
    Write("data/in2.txt", "root");
    EXPECT_FALSE(pPack->OpenFile("data/in2.txt", false));
    EXPECT_FALSE(pPack->FileExists("data/in2.txt", true, true));
}

TEST_F(ResourceFilesTest, ScriptFileFunctionsWorkInTheCallingResource)
{
    CTestEnvironment& script = Script(m_pRace);
    // saveTextFile writes the byte-order mark before the text and returns true, and loadTextFile
    // returns the text without the mark.
    SCallResult saved = script.Call("saveTextFile", "notes/today.txt", "gr\xC3\xBC\xC3\x9F");
    EXPECT_TRUE(saved.Boolean());
    EXPECT_EQ(Read("resources/race/notes/today.txt"), "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(script.Call("loadTextFile", "notes/today.txt").String(), "gr\xC3\xBC\xC3\x9F");
    // Failures return null: a file that does not exist, and a save to an absolute path outside
    // /resources.
    EXPECT_TRUE(script.Call("loadTextFile", "notes/missing.txt").IsNull());
    EXPECT_TRUE(script.Call("saveTextFile", "/etc/x.txt", "no").IsNull());
    // fileExists with only a path also matches directories; limited to files, it rejects the
    // directory notes.
    EXPECT_TRUE(script.Call("fileExists", "notes").Boolean());
    EXPECT_FALSE(script.Call("fileExists", "notes", true, false).Boolean());

    SCallResult opened = script.Call("openFile", "data/laps.txt");
    ASSERT_TRUE(opened.Object());
    // openFile hands back an object of the host's Stream class.
    EXPECT_EQ(opened.Object()->GetClass(), Host().GetWellKnownClass(EWellKnownClass::Stream));
    EXPECT_TRUE(script.Call("openFile", "../other/secret.txt").IsNull());
    EXPECT_TRUE(script.Call("createFile", "fresh.txt").Object());
    EXPECT_TRUE(std::filesystem::exists(m_Directory.path / "resources/race/fresh.txt"));

    // Without a calling resource there is nothing to open.
    CTestEnvironment& detached = Script();
    // Even an absolute /resources path that race can read gives nothing to an environment without
    // a resource.
    EXPECT_TRUE(detached.Call("openFile", "/resources/other/secret.txt").IsNull());
    EXPECT_FALSE(detached.Call("fileExists", "/resources").Boolean());
    EXPECT_TRUE(detached.Call("loadTextFile", "/resources/other/secret.txt").IsNull());
}
