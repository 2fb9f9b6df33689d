/*
 * Checks what constructing the resource manager registers in the scripting host. It verifies the
 * relative order of chosen root functions, classes and properties, that key constants precede the
 * standard defines, and the descriptions, required argument counts, prevent-default support and
 * source index of the resource start and stop events.
 */
#include "ScriptingFixture.h"

using namespace Tessel3D;

namespace
{

class ResourceMgrTest : public ScriptingTest
{
};

// Functions and properties expose their name as the field m_Name; every other entry type is read
// through GetName by the template below.
const std::string& NameOf(const std::unique_ptr<ScriptFunction>& pFunction)
{
    return pFunction->m_Name;
}
const std::string& NameOf(const std::unique_ptr<ReflectedProperty>& pProperty)
{
    return pProperty->m_Name;
}
template <class T> const std::string& NameOf(const std::unique_ptr<T>& pEntry)
{
    return pEntry->GetName();
}

// The names in registration order, keeping only those listed in wanted.
template <class List> std::vector<std::string> NamesAmong(const List& entries, const std::vector<std::string>& wanted)
{
    std::vector<std::string> names;
    for (const auto& pEntry : entries)
    {
        // Filtering keeps registration order, so comparing the result with wanted checks both
        // presence and relative order; a missing name makes the result shorter.
        if (std::find(wanted.begin(), wanted.end(), NameOf(pEntry)) != wanted.end())
            names.push_back(NameOf(pEntry));
    }
    return names;
}

} // namespace

TEST_F(ResourceMgrTest, ConstructionRegistersEachPartInTurn)
{
    // The documentation lists the root namespace in this order.
    const ReflectedNamespace& root = Host().GetRoot();
    std::vector<std::string> functions = {"toColour",       "addEvent",           "triggerEvent",   "addCommandHandler",
                                          "consoleCommand", "setTimeout",         "clearImmediate", "bindKey",
                                          "unbindAllKeys",  "findResourceByName", "saveTextFile"};
    EXPECT_EQ(NamesAmong(root.GetFunctions(), functions), functions);
    std::vector<std::string> classes = {"Vec2",     "TextReader", "Event",       "CancellableEvent", "Timer",
                                        "KeyEvent", "XmlElement", "XmlDocument", "Resource"};
    EXPECT_EQ(NamesAmong(root.GetClasses(), classes), classes);
    std::vector<std::string> properties = {"platform", "thisResource"};
    EXPECT_EQ(NamesAmong(root.GetProperties(), properties), properties);

    // Key constants first, then the standard ones.
    std::vector<std::string> defines;
    for (const SDefine& define : Host().GetDefines())
        defines.push_back(define.m_Name);
    // An absent name yields defines.size(), which is what the last check relies on to prove
    // SEEK_SET is present.
    auto position = [&](const char* pName)
    { return std::find(defines.begin(), defines.end(), pName) - defines.begin(); };
    EXPECT_LT(position("KEYSTATE_BOTH"), position("SDLK_a"));
    EXPECT_LT(position("KMOD_GUI"), position("SEEK_SET"));
    EXPECT_LT(position("SEEK_SET"), static_cast<ptrdiff_t>(defines.size()));

    const EventHandlers::CEventType* pStart = Manager().GetResourceStartEvent();
    const EventHandlers::CEventType* pStop = Manager().GetResourceStopEvent();
    ASSERT_TRUE(pStart && pStop);
    EXPECT_EQ(pStart->GetDescription(), "Called when a resource starts");
    EXPECT_EQ(pStop->GetDescription(), "Called when a resource stops");
    EXPECT_EQ(pStart->GetRequiredArgumentCount(), 1);
    // The start event requires one argument and the stop event two.
    EXPECT_EQ(pStop->GetRequiredArgumentCount(), 2);
    EXPECT_TRUE(pStart->CanPreventDefault() && pStop->CanPreventDefault());
    EXPECT_EQ(pStart->GetSourceIndex(), 0);
    EXPECT_EQ(pStop->GetSourceIndex(), 0);
    // Both events are also in the manager's event list, start before stop.
    EXPECT_EQ(NamesAmong(Manager().GetEvents().GetEventTypes(), {"OnResourceStart", "OnResourceStop"}),
              (std::vector<std::string>{"OnResourceStart", "OnResourceStop"}));
}
