/*
 * Tests how the resource manager finds resources under "resources" and reads each meta.xml. They
 * cover directories, .tar archives and bracketed group folders, the log line and level for each
 * malformed element, the scripts, maps and client files a meta lists, what only a server records
 * and publishes, and the binary description written for a resource. Each test writes files under
 * the fixture's temporary root, calls Scan or LoadAll, then checks the manager's resources, the
 * captured log and the files produced.
 */
#include "Resources/ClientFiles.h"
#include "ScriptingFixture.h"
#include "TestSupport/TarBuilder.h"

using namespace Tessel3D;

namespace
{

class ResourceMetaTest : public ScriptingTest
{
protected:
    // The names of the known resources, in the manager's order.
    std::vector<std::string> ResourceNames()
    {
        std::vector<std::string> names;
        // Keeps the manager's own order, so the comparison checks both which resources exist and
        // how they are sorted.
        for (const TRef<CResource>& pResource : Manager().GetResources())
            names.push_back(pResource->GetName());
        return names;
    }
};

class ClientResourceMetaTest : public ScriptingTest
{
protected:
    // Passing false as bServer builds a client-side manager, which the client test compares with
    // the server default.
    ClientResourceMetaTest() : ScriptingTest(false) {}
};

// Expected name hash of "images/logo.png"; the meta test also expects it for "Images/LOGO.png".
const std::string LOGO_HASH = "706FF17A872243DC0AA594A8368F0990148A14ACF751F2446FFBE44D187CEE87";

} // namespace

TEST_F(ResourceMetaTest, ScanFindsDirectoriesArchivesAndGroups)
{
    const std::string meta = "<meta><script src=\"main.lua\" type=\"server\" language=\"lua\"/></meta>";
    // The directory "admin" written below holds a main.lua with different text, so the loaded
    // script text shows which source is used.
    Write("resources/Admin.tar",
          TarTest::Archive(TarTest::Member{"meta.xml", meta}, TarTest::Member{"main.lua", "run archived"}));
    // The upper-case extension is still taken as an archive, as the archive path checked below
    // shows.
    Write("resources/Map.TAR", TarTest::Archive(TarTest::Member{"meta.xml", "<meta/>"}));
    // Bracketed folders are groups: their contents are scanned, including nested groups, but the
    // group folders themselves never appear as resources.
    WriteMeta("[race]/track1", "");
    WriteMeta("[race]/[more]/track2", "");
    WriteScriptResource("admin", "run directory");
    // None of these three entries becomes a resource: the expected list holds exactly four names.
    WriteMeta(".git", "");
    Write("resources/notes.tar.gz", "");
    Write("resources/readme.txt", "");

    // In byte order "[" (0x5B) sorts after capitals and before lower case, so "[more]" is entered
    // before "track1" and track2 is listed first; the merged resource keeps "Admin", the casing of
    // the archive found first.
    Manager().Scan(true);
    // Entries are taken in name order: "Admin.tar" first, then the directory
    // "admin", which supplies the paths of the same resource.
    EXPECT_EQ(ResourceNames(), (std::vector<std::string>{"Admin", "Map", "track2", "track1"}));
    // Lookup ignores case, since "ADMIN" finds "Admin".
    CResource* pAdmin = Manager().FindResource("ADMIN");
    ASSERT_TRUE(pAdmin);
    EXPECT_EQ(pAdmin->GetDirectoryPath(), "/resources/admin");
    // Once the directory supplies the resource, the archive path is cleared.
    EXPECT_EQ(pAdmin->GetArchivePath(), "");
    EXPECT_EQ(Manager().FindResource("map")->GetArchivePath(), "/resources/Map.TAR");
    EXPECT_EQ(Manager().FindResource("track1")->GetDirectoryPath(), "/resources/[race]/track1");
    EXPECT_TRUE(Logged("Found new resource track2"));

    LoadAll();
    // The count confirms the skipped entries added nothing.
    EXPECT_TRUE(Logged("4 resources in the resource cache"));
    ASSERT_EQ(pAdmin->GetServerScripts().size(), 1u);
    EXPECT_EQ(pAdmin->GetServerScripts()[0].m_Path, "/resources/admin/main.lua");
    // With both present, the directory's file wins over the archive member.
    EXPECT_EQ(*pAdmin->GetServerScripts()[0].m_pText, "run directory");

    // Without the directory the archive serves the files, under paths of their own.
    std::filesystem::remove_all(m_Directory.path / "resources/admin");
    // The second load keeps the same CResource object, which is why pAdmin is still valid after
    // it.
    LoadAll();
    ASSERT_EQ(pAdmin->GetServerScripts().size(), 1u);
    // Archive paths are member names, without the "/resources/..." prefix of directory files.
    EXPECT_EQ(pAdmin->GetServerScripts()[0].m_Path, "main.lua");
    EXPECT_EQ(*pAdmin->GetServerScripts()[0].m_pText, "run archived");
}

TEST_F(ResourceMetaTest, EveryMetaErrorIsLoggedAndDropsTheResource)
{
    // Each case pairs the meta elements with the exact log line they must produce and its level.
    struct SCase
    {
        std::string elements;
        std::string error;
        // Most failures are errors; only the missing dependency is logged as a warning.
        int level = LOG_ERROR;
    } cases[] = {
        {"<dependency src=\"ghost\"/>", "Unable to find dependency ghost for resource bad!", LOG_WARN},
        {"<map type=\"server\"/>", "src attribute missing on map element in resource bad!"},
        {"<map src=\"m.xml\"/>", "type attribute missing on map element in resource bad!"},
        {"<map src=\"m.xml\" type=\"shared\"/>", "invalid type in resource bad!"},
        {"<map src=\"missing.xml\" type=\"server\"/>", "unable to load map missing.xml in resource bad!"},
        {"<script type=\"server\" language=\"lua\"/>", "src attribute missing on script element in resource bad!"},
        {"<script src=\"s.lua\" language=\"lua\"/>", "type attribute missing on script element in resource bad!"},
        {"<script src=\"s.lua\" type=\"server\"/>", "language attribute missing on script element in resource bad!"},
        {"<script src=\"s.lua\" type=\"both\" language=\"lua\"/>", "invalid type in resource bad!"},
        {"<script src=\"gone.lua\" type=\"client\" language=\"lua\"/>",
         "unable to load script gone.lua in resource bad!"},
        {"<file type=\"client\"/>", "src or type attribute missing on file element in resource bad!"},
        {"<file src=\"f.png\"/>", "src or type attribute missing on file element in resource bad!"},
        {"<file src=\"f.png\" type=\"server\"/>", "invalid type in resource bad!"},
        {"<file src=\"gone.png\" type=\"client\"/>", "unable to load file gone.png in resource bad!"},
    };
    // These files exist so that cases naming them fail only on attributes or type, while
    // missing.xml, gone.lua and gone.png fail when loading.
    Write("resources/bad/m.xml", "<map/>");
    Write("resources/bad/s.lua", "");
    Write("resources/bad/f.png", "");
    for (const SCase& test : cases)
    {
        // Moves the log start so LevelOf sees only this case's lines.
        ClearLog();
        // Overwrites meta.xml on each pass.
        WriteMeta("bad", test.elements);
        // The fixture returns null when the named resource was dropped.
        EXPECT_FALSE(LoadAll("bad")) << test.elements;
        // Also proves the line was logged, because an absent line gives -1, which matches no
        // level.
        EXPECT_EQ(LevelOf(test.error), test.level) << test.elements;
        // Every meta error is followed by this warning.
        EXPECT_EQ(LevelOf("Failed to load resource bad!"), LOG_WARN) << test.elements;
    }

    ClearLog();
    std::filesystem::remove(m_Directory.path / "resources/bad/meta.xml");
    EXPECT_FALSE(LoadAll("bad"));
    EXPECT_EQ(LevelOf("unable to load meta.xml in resource bad!"), LOG_ERROR);
    // An unreadable document fails without a message of its own.
    ClearLog();
    // Truncated XML that cannot be parsed.
    Write("resources/bad/meta.xml", "<meta><script");
    EXPECT_FALSE(LoadAll("bad"));
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Scanning resources...", "Loading resources...", "Failed to load resource bad!",
                                        "0 resources in the resource cache"}));
}

TEST_F(ResourceMetaTest, MetaDescribesScriptsMapsAndClientFiles)
{
    // Element names, type and language values are matched without regard to case, so SCRIPT,
    // Server, LUA, Map and SERVER are all accepted.
    WriteMeta("race",
              "<download_priority_group>-3</download_priority_group>"
              "<SCRIPT src=\"server.lua\" type=\"Server\" language=\"LUA\"/>"
              "<script src=\"client.js\" type=\"client\" language=\"javascript\"/>"
              "<script src=\"odd.py\" type=\"server\" language=\"python\"/>"
              "<Map src=\"track.xml\" type=\"SERVER\"/>"
              "<file src=\"images/logo.png\" type=\"client\" download=\"yes\" url=\"ignored\"/>"
              "<file src=\"Images/LOGO.png\" type=\"client\" download=\"0\"/>"
              "<file src=\"sound.ogg\" type=\"client\" download=\"false\"/>"
              "<file src=\"music.ogg\" type=\"client\"/>",
              " version=\"1.2\" author=\"someone\" description=\"Races\"");
    // Each file's content is its own name, so a client script's text identifies which file it came
    // from.
    for (const char* pFile :
         {"server.lua", "client.js", "odd.py", "track.xml", "Images/LOGO.png", "sound.ogg", "music.ogg"})
        Write(std::string("resources/race/") + pFile, pFile);
    // Seven bytes, which gives the size of 7 checked below.
    Write("resources/race/images/logo.png", "PNGDATA");

    CResource* pRace = LoadAll("race");
    ASSERT_TRUE(pRace);
    EXPECT_EQ(pRace->GetVersion(), "1.2");
    EXPECT_EQ(pRace->GetAuthor(), "someone");
    EXPECT_EQ(pRace->GetDescription(), "Races");
    // A negative priority group is kept as given.
    EXPECT_EQ(pRace->GetDownloadPriorityGroup(), -3);

    // Maps come before scripts on each side.
    std::vector<std::pair<EScriptKind, std::string>> server, client;
    for (const SScriptEntry& script : pRace->GetServerScripts())
        server.emplace_back(script.m_Kind, script.m_Path);
    for (const SScriptEntry& script : pRace->GetClientScripts())
        client.emplace_back(script.m_Kind, *script.m_pText);
    // A python script is still listed, as SCRIPT_UNKNOWN, and the map precedes the Lua script even
    // though it comes later in the meta.
    EXPECT_EQ(server, (std::vector<std::pair<EScriptKind, std::string>>{{SCRIPT_MAP, "/resources/race/track.xml"},
                                                                        {SCRIPT_LUA, "/resources/race/server.lua"},
                                                                        {SCRIPT_UNKNOWN, "/resources/race/odd.py"}}));
    // Only the client script appears here, with its text loaded.
    EXPECT_EQ(client, (std::vector<std::pair<EScriptKind, std::string>>{{SCRIPT_JAVASCRIPT, "client.js"}}));

    const std::vector<SClientFile>& files = pRace->GetClientFiles();
    // Four entries: the case variant of the logo is kept as a separate file, and the url attribute
    // has no visible effect.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].m_Name, "images/logo.png");
    EXPECT_EQ(files[0].m_NameHash, LOGO_HASH);
    EXPECT_EQ(files[1].m_NameHash, LOGO_HASH); // names differing in case hash alike
    EXPECT_EQ(files[0].m_Size, 7u);
    // Size and CRC come from the file's contents read at load.
    EXPECT_EQ(files[0].m_CRC, 3675920455u);
    std::vector<uint32_t> downloads;
    for (const SClientFile& file : files)
        downloads.push_back(file.m_Download);
    // "yes" and a missing attribute give 1; "0" and "false" give 0.
    EXPECT_EQ(downloads, (std::vector<uint32_t>{1, 0, 0, 1}));

    // Published for the file server under the name hash.
    EXPECT_EQ(Read("htdocs/resources/race/" + LOGO_HASH), "Images/LOGO.png");
    // A file is published even when its download attribute is false.
    EXPECT_EQ(Read("htdocs/resources/race/" + GetClientFileNameHash("sound.ogg")), "sound.ogg");
}

TEST_F(ClientResourceMetaTest, OnlyAServerRecordsSizesAndPublishes)
{
    WriteMeta("race", "<file src=\"logo.png\" type=\"client\"/>");
    Write("resources/race/logo.png", "PNGDATA");
    CResource* pRace = LoadAll("race");
    ASSERT_TRUE(pRace);
    ASSERT_EQ(pRace->GetClientFiles().size(), 1u);
    // On a client the size and CRC stay zero and no htdocs folder is created.
    EXPECT_EQ(pRace->GetClientFiles()[0].m_Size, 0u);
    EXPECT_EQ(pRace->GetClientFiles()[0].m_CRC, 0u);
    EXPECT_FALSE(std::filesystem::exists(m_Directory.path / "htdocs"));
}

TEST_F(ResourceMetaTest, DescriptionCarriesClientScriptsAndFiles)
{
    WriteMeta("hud", "<script src=\"hud.lua\" type=\"client\" language=\"lua\"/>"
                     "<script src=\"server.lua\" type=\"server\" language=\"lua\"/>"
                     "<file src=\"a.png\" type=\"client\"/>");
    Write("resources/hud/hud.lua", "ui()");
    Write("resources/hud/server.lua", "");
    Write("resources/hud/a.png", "A");
    CResource* pHud = LoadAll("hud");
    ASSERT_TRUE(pHud);
    auto pStream = MakeRef<CUnlimitedStream>();
    ASSERT_TRUE(pHud->WriteDescription(pStream.Get()));

    // Expected layout: name, client script count, then for each script a kind byte, path, byte
    // length and text, then file count, then for each file its name, name hash, size and CRC; the
    // server script is left out.
    auto pExpected = MakeRef<CUnlimitedStream>();
    WriteString(pExpected.Get(), "hud");
    WriteValue<uint32_t>(pExpected.Get(), 1);
    WriteValue<uint8_t>(pExpected.Get(), SCRIPT_LUA);
    WriteString(pExpected.Get(), "/resources/hud/hud.lua");
    WriteValue<uint32_t>(pExpected.Get(), 4);
    pExpected->Write("ui()", 4);
    WriteValue<uint32_t>(pExpected.Get(), 1);
    WriteString(pExpected.Get(), "a.png");
    WriteString(pExpected.Get(), GetClientFileNameHash("a.png"));
    WriteValue<uint32_t>(pExpected.Get(), 1);
    WriteValue<uint32_t>(pExpected.Get(), CRC32("A", 1));
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(pStream->GetBuffer()), pStream->GetSize()),
              std::string_view(reinterpret_cast<const char*>(pExpected->GetBuffer()), pExpected->GetSize()));
}
