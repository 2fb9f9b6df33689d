// "dumpdoc" through the real server: the four files under Documentation/ hold
// what scripts can use at that moment, in the documented form.

#include "LuaResources.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace
{

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// This must equal the first comment node of Documentation.xml exactly, including the leading
// newline and the four spaces of indentation at the end.
const char* const MASK_VALUES = "\n        Mask Values\n\n        b - bool\n        i - int32\n        f - float\n"
                                "        s - string\n        c - function/callback\n        x - class/instance\n"
                                "        z - vector2D\n        v - vector3D\n        t - thiscall\n"
                                "        | - optional arguments\n        * - infinite arguments\n"
                                "        . - any type\n    ";

// EXPECT rather than ASSERT lets this return a value. A missing or broken file records a failure
// naming the file and still returns a document. The unique_ptr is used because a tinyxml2
// XMLDocument cannot be copied.
std::unique_ptr<XMLDocument> LoadDocumentation(const ServerProcess& server, const std::string& fileName)
{
    std::optional<std::string> text = server.ReadFile("Documentation/" + fileName);
    auto pDocument = std::make_unique<XMLDocument>();
    EXPECT_TRUE(text) << fileName;
    // The file must begin with exactly this declaration followed by a newline.
    EXPECT_TRUE(text && text->starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << fileName;
    // A missing file is parsed as empty text instead of reading through the empty optional.
    EXPECT_EQ(pDocument->Parse(text.value_or("").c_str()), tinyxml2::XML_SUCCESS) << fileName;
    return pDocument;
}

// The child element of that kind whose "Name" is the name, or null.
const XMLElement* FindNamed(const XMLElement* pParent, const char* kind, std::string_view name)
{
    for (const XMLElement* pChild = pParent ? pParent->FirstChildElement(kind) : nullptr; pChild;
         pChild = pChild->NextSiblingElement(kind))
    {
        // Children without a Name attribute are skipped.
        if (const char* pName = pChild->Attribute("Name"); pName && name == pName)
            return pChild;
    }
    return nullptr;
}

std::string AttributeOf(const XMLElement* pElement, const char* attribute)
{
    const char* pValue = pElement ? pElement->Attribute(attribute) : nullptr;
    return pValue ? pValue : "<none>";
}

// The names of the root's children, in order.
std::vector<std::string> ChildNames(const XMLDocument& document)
{
    std::vector<std::string> names;
    for (const XMLElement* pChild = document.RootElement()->FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement())
        names.push_back(AttributeOf(pChild, "Name"));
    return names;
}

// One event is registered without an argument count and one with 3, plus one command. These appear
// at the ends of EventTypes.xml and Commands.xml.
const char* const SCRIPTED = R"(
addEvent("OnScriptEvent")
addEvent("OnCountedEvent", 3)
addCommandHandler("greet", function() end)
)";

} // namespace

TEST(DocumentationTest, DumpAtStartUpFollowsTheDocumentedForm)
{
    ServerProcess server;
    WriteLuaResource(server, "scripted", SCRIPTED);
    StartServer(server, ResourcesToStart({"scripted"}), {"-allowadmin", "-dumpdoc"});
    // The dump message comes after the load summary, so the dump already includes what the started
    // resource registered.
    ASSERT_TRUE(server.WaitForOutput("1/1 Resources loaded, 0 failed\nDocumentation dumped\n")) << server.GetOutput();

    std::unique_ptr<XMLDocument> pDocumentation = LoadDocumentation(server, "Documentation.xml");
    const XMLElement* pRoot = pDocumentation->RootElement();
    // The mask legend must be the root's first node and must be a comment, not an element.
    ASSERT_TRUE(pRoot && pRoot->FirstChild() && pRoot->FirstChild()->ToComment());
    EXPECT_STREQ(pRoot->FirstChild()->Value(), MASK_VALUES);
    const XMLElement* pGlobal = pRoot->FirstChildElement("Namespace");
    EXPECT_EQ(AttributeOf(pGlobal, "Name"), "global");
    EXPECT_FALSE(FindNamed(pGlobal, "Class", "CancellableEvent"));
    // CancellableEvent is documented only inside Event, never directly under the global namespace.
    EXPECT_TRUE(FindNamed(FindNamed(pGlobal, "Class", "Event"), "Class", "CancellableEvent"));
    const XMLElement* pAddCommandHandler = FindNamed(pGlobal, "Function", "addCommandHandler");
    // Read against the legend, "sc|b" is a string and a callback, then an optional bool after "|".
    // That gives the two required arguments checked next.
    EXPECT_EQ(AttributeOf(pAddCommandHandler, "Mask"), "sc|b");
    EXPECT_EQ(AttributeOf(pAddCommandHandler, "RequiredArguments"), "2");
    EXPECT_EQ(AttributeOf(pAddCommandHandler, "Obsolete"), "false");
    const XMLElement* pStart = FindNamed(FindNamed(pGlobal, "Class", "Resource"), "Function", "start");
    // "t" is the thiscall marker alone, so a method that takes nothing requires 0 arguments.
    EXPECT_EQ(AttributeOf(pStart, "Mask"), "t");
    EXPECT_EQ(AttributeOf(pStart, "RequiredArguments"), "0");
    EXPECT_EQ(AttributeOf(FindNamed(FindNamed(pGlobal, "Class", "Stream"), "Function", "readLine"), "Obsolete"),
              "true");
    // The camera fade belongs to the game; its root name stays for older scripts.
    EXPECT_EQ(AttributeOf(FindNamed(pGlobal, "Function", "fadeCamera"), "Obsolete"), "true");
    const XMLElement* pGame = FindNamed(pGlobal, "Namespace", "rivo");
    // The same function name is obsolete at the root but current inside the game namespace.
    EXPECT_EQ(AttributeOf(FindNamed(pGame, "Function", "fadeCamera"), "Obsolete"), "false");
    const XMLElement* pPlatform = FindNamed(pGlobal, "Property", "platform");
    EXPECT_EQ(AttributeOf(pPlatform, "ReadOnly"), "true");
    EXPECT_EQ(AttributeOf(pPlatform, "Type"), "string");

    std::unique_ptr<XMLDocument> pEvents = LoadDocumentation(server, "EventTypes.xml");
    const XMLElement* pEventTypes = pEvents->RootElement();
    const XMLElement* pResourceStop = FindNamed(pEventTypes, "EventType", "OnResourceStop");
    EXPECT_EQ(AttributeOf(pResourceStop, "Arguments"), "2");
    EXPECT_EQ(AttributeOf(pResourceStop, "CanPreventDefault"), "true");
    // Each event's description is stored as the comment directly before its EventType element.
    ASSERT_TRUE(pResourceStop && pResourceStop->PreviousSibling()->ToComment());
    EXPECT_STREQ(pResourceStop->PreviousSibling()->Value(), "Called when a resource stops");
    const XMLElement* pConnect = FindNamed(pEventTypes, "EventType", "OnPlayerConnect");
    EXPECT_EQ(AttributeOf(pConnect, "Hash"), "2611712496");
    EXPECT_EQ(AttributeOf(FindNamed(pEventTypes, "EventType", "OnProcess"), "CanPreventDefault"), "false");
    // An event added without a count has no Arguments attribute at all; a count of 3 is written as
    // "3".
    EXPECT_EQ(AttributeOf(FindNamed(pEventTypes, "EventType", "OnScriptEvent"), "Arguments"), "<none>");
    EXPECT_EQ(AttributeOf(FindNamed(pEventTypes, "EventType", "OnCountedEvent"), "Arguments"), "3");
    // The built-in events come in a fixed order, and the script's events follow at the end in the
    // order they were added.
    EXPECT_EQ(ChildNames(*pEvents),
              (std::vector<std::string>{
                  "OnResourceStart",   "OnResourceStop",        "OnPlayerConnect",     "OnPlayerJoin",
                  "OnPlayerJoined",    "OnPlayerQuit",          "OnPlayerChat",        "OnPlayerCommand",
                  "OnProcess",         "OnServerStart",         "OnElementStreamIn",   "OnElementStreamOut",
                  "OnElementDestroy",  "OnElementSetData",      "OnElementRemoveData", "OnPedCrouch",
                  "OnPedEnterVehicle", "OnPedExitVehicle",      "OnPedFall",           "OnPedJump",
                  "OnPedSpawn",        "OnPedUncrouch",         "OnPedWasted",         "OnPickupCollected",
                  "OnRequestSession",  "OnAddFourNetworkEvent", "OnScriptEvent",       "OnCountedEvent"}));

    std::unique_ptr<XMLDocument> pCommands = LoadDocumentation(server, "Commands.xml");
    std::vector<std::string> commands;
    for (const XMLElement* pCommand = pCommands->RootElement()->FirstChildElement("Command"); pCommand;
         pCommand = pCommand->NextSiblingElement("Command"))
        commands.push_back(AttributeOf(pCommand, "Name") + " " + AttributeOf(pCommand, "Hash"));
    // The built-in commands come first, and the script's "greet" is last. Each command is compared
    // by name together with its hash text.
    EXPECT_EQ(commands,
              (std::vector<std::string>{"say 4241071205", "quit 1135269781", "exit 2483651598", "start 2675529103",
                                        "stop 3109426870", "stopall 1683731152", "restart 3891864071",
                                        "refresh 1619108091", "dumpdoc 3404143852", "greet 771233627"}));

    // Defines in table order: the built-in ones, then the game's enum header in its own order.
    std::unique_ptr<XMLDocument> pDefines = LoadDocumentation(server, "Defines.xml");
    std::vector<std::string> defines = ChildNames(*pDefines);
    auto seekSet = std::find(defines.begin(), defines.end(), "SEEK_SET");
    auto weaponFist = std::find(defines.begin(), defines.end(), "WEAPON_FIST");
    // SEEK_SET must be found and must come before WEAPON_FIST, following the table order described
    // above.
    ASSERT_LT(seekSet, weaponFist);
    EXPECT_EQ(std::vector<std::string>(seekSet, seekSet + 3),
              (std::vector<std::string>{"SEEK_SET", "SEEK_CUR", "SEEK_END"}));
    EXPECT_EQ(std::vector<std::string>(weaponFist, weaponFist + 3),
              (std::vector<std::string>{"WEAPON_FIST", "WEAPON_NIGHTSTICK", "WEAPON_PISTOL"}));
    // The value is written as unsigned decimal text.
    EXPECT_EQ(AttributeOf(FindNamed(pDefines->RootElement(), "Define", "COLOUR_WHITE"), "Value"), "4294967295");
}

TEST(DocumentationTest, DumpingAgainReplacesTheFiles)
{
    ServerProcess server;
    WriteLuaResource(server, "later", "addEvent('OnLaterEvent')");
    StartServer(server);
    ASSERT_TRUE(Type(server, "dumpdoc", "Documentation dumped\n"));
    // Before the later resource starts, the last event is the final built-in one.
    EXPECT_EQ(ChildNames(*LoadDocumentation(server, "EventTypes.xml")).back(), "OnAddFourNetworkEvent");

    ASSERT_TRUE(Type(server, "start later", "Started resource later\n"));
    ASSERT_TRUE(Type(server, "dumpdoc", "Documentation dumped\n"));
    std::vector<std::string> events = ChildNames(*LoadDocumentation(server, "EventTypes.xml"));
    EXPECT_EQ(events.back(), "OnLaterEvent");
    // After a second dump the new event is last and the built-in one appears only once, so dumping
    // replaces the file instead of appending to it.
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnAddFourNetworkEvent"), 1);
}
