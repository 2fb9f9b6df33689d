// "dumpdoc" over a resource manager: the event and command files, the four files
// under "Documentation" in the mounted directory, and what the operator is told
// when they cannot be written.

#include "Scripting/Documentation/DumpDocumentation.h"
#include "ScriptingFixture.h"

#include <gmock/gmock.h>

using namespace Tessel3D;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

class DumpDocumentationTest : public ScriptingTest
{
protected:
    DumpDocumentationTest()
    {
        // Registers the dump on the fixture's manager; the tests that build their own manager
        // repeat this on it.
        Commands().AddCommandHandler(std::make_unique<CDumpDocumentationCommandHandler>(Manager()), "dumpdoc");
    }

    CCommandRegistry& Commands() { return Manager().GetCommands(); }
    // Clearing first leaves LogLines with only what the dump wrote; the line runs privileged
    // because built-in commands need it.
    void Dump()
    {
        ClearLog();
        Commands().ExecuteLine("/dumpdoc", true);
    }
};

} // namespace

TEST_F(DumpDocumentationTest, WritesTheFourFilesAndReplies)
{
    // Registered with an empty description and -1 arguments, this event appears with an empty
    // comment and no Arguments attribute, unlike the built-in resource events.
    Manager().GetEvents().RegisterEventType("OnScriptEvent", "", -1, true);
    Dump();
    EXPECT_THAT(LogLines(), ElementsAre("Documentation dumped"));
    EXPECT_EQ(LevelOf("Documentation dumped"), LOG_INFO);
    EXPECT_EQ(
        Read("Documentation/EventTypes.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<EventTypes>\n"
        "    <!--Called when a resource starts-->\n"
        "    <EventType Name=\"OnResourceStart\" Hash=\"1143708828\" Arguments=\"1\" CanPreventDefault=\"true\"/>\n"
        "    <!--Called when a resource stops-->\n"
        "    <EventType Name=\"OnResourceStop\" Hash=\"1347867548\" Arguments=\"2\" CanPreventDefault=\"true\"/>\n"
        "    <!---->\n"
        "    <EventType Name=\"OnScriptEvent\" Hash=\"" +
            std::to_string(HashName("OnScriptEvent")) +
            "\" CanPreventDefault=\"true\"/>\n"
            "</EventTypes>\n");
    // Only dumpdoc is listed, with the hash computed by HashName.
    EXPECT_EQ(Read("Documentation/Commands.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                  "<Commands>\n"
                                                  "    <Command Name=\"dumpdoc\" Hash=\"" +
                                                      std::to_string(HashName("dumpdoc")) +
                                                      "\"/>\n"
                                                      "</Commands>\n");
    // Defines and Documentation are checked only up to their header and first element.
    EXPECT_TRUE(Read("Documentation/Defines.xml")
                    .starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Defines>\n    <Define Name="));
    EXPECT_TRUE(Read("Documentation/Documentation.xml")
                    .starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Documentation>\n    <!--"));
}

TEST_F(DumpDocumentationTest, AFileInPlaceOfTheDirectoryIsReported)
{
    // A plain file named Documentation blocks the directory; one error line naming Defines.xml is
    // expected, and none for the other files.
    Write("Documentation", "not a directory");
    Dump();
    std::string path = (m_Directory.path / "Documentation/Defines.xml").string();
    EXPECT_THAT(LogLines(), ElementsAre("Unable to write " + path));
    EXPECT_EQ(LevelOf("Unable to write " + path), LOG_ERROR);
}

TEST_F(DumpDocumentationTest, ADirectoryThatCannotBeCreatedIsReportedWithTheSystemsReason)
{
    // /proc takes no new directories, not even from root.
    CFileSystem procFiles;
    procFiles.AddDirectoryMount("/proc");
    // A separate manager mounted on /proc makes directory creation itself fail, so the log carries
    // the system's error text.
    CResourceMgr manager(&procFiles, true);
    manager.GetCommands().AddCommandHandler(std::make_unique<CDumpDocumentationCommandHandler>(manager), "dumpdoc");
    ClearLog();
    manager.GetCommands().ExecuteLine("/dumpdoc", true);
    EXPECT_THAT(LogLines(),
                ElementsAre("Unable to create the directory /proc/Documentation: No such file or directory"));
}

TEST_F(DumpDocumentationTest, WithoutADirectoryBehindTheRootNothingHappens)
{
    // With no mount there is no directory to write under, and the dump must log nothing, not even
    // an error.
    CFileSystem noDirectory;
    CResourceMgr manager(&noDirectory, true);
    manager.GetCommands().AddCommandHandler(std::make_unique<CDumpDocumentationCommandHandler>(manager), "dumpdoc");
    ClearLog();
    manager.GetCommands().ExecuteLine("/dumpdoc", true);
    EXPECT_THAT(LogLines(), IsEmpty());
}
