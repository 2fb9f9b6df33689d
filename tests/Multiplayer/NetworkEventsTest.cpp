// Script network events: the handler registry and its dispatch rules, message 10
// as the server reads it from clients (within its bounds, with warnings limited per
// client) and writes it for them, and the handlers of a stopping resource. Scripts
// are the runtime's test engine.

#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/NetworkEvents/NetworkEventFunctions.h"
#include "Multiplayer/NetworkEvents/NetworkEventMessage.h"
#include "Multiplayer/Resources/NetGameResourceMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/RecordingNetServer.h"

#include "Engine/FileSystem.h"
#include "Engine/LogRateLimiter.h"
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

using Bytes = std::vector<uint8_t>;

// What one handler call received, as text: "<client name or null> <argument>...".
std::string Describe(const CArgumentArray& arguments)
{
    // Arguments are joined by spaces. A null argument falls through to its type name, which gives
    // the "null" seen in the expectations.
    std::string text;
    for (const TRef<CArgument>& pArgument : arguments.GetElements())
    {
        if (!text.empty())
            text += ' ';
        std::string_view string;
        int32_t number;
        // Objects are checked first, so the client passed ahead of the arguments is shown by its
        // name.
        if (pArgument->IsObject())
            text += static_cast<CNetMachine*>(pArgument->ToObject())->GetName();
        else if (pArgument->IsString() && pArgument->ToString(string))
            text += string;
        else if (pArgument->IsNumber() && pArgument->ToNumber(number))
            text += std::to_string(number);
        else
            text += GetArgumentTypeName(pArgument->GetType());
    }
    return text;
}

class NetworkEventsTest : public testing::Test
{
protected:
    NetworkEventsTest()
    {
        // The resource manager reads from the mounted temp directory, whose resources folder the
        // resource test writes into.
        std::filesystem::create_directories(m_Directory.path / "resources");
        m_FileSystem.AddDirectoryMount(m_Directory.path.string());
        m_pResources = std::make_unique<CNetGameResourceMgr>(&m_FileSystem, true);
        // After AddVM the host holds the VM, and m_pVM keeps a plain pointer for adding callbacks.
        auto pVM = std::make_unique<CTestVM>(&Host());
        m_pVM = pVM.get();
        Host().AddVM(std::move(pVM));
        // The object manager gets the resource manager's events and the recording transport, so
        // trigger calls land in m_Transport.m_Sends.
        m_pNetObjects = std::make_unique<CNetObjectMgr>(Host(), m_pResources->GetEvents(), true);
        m_pNetObjects->SetTransport(&m_Transport);
        m_pNetObjects->SetClientTable(&m_Clients);
        // This registers the script functions the tests call, such as addNetworkHandler and
        // triggerNetworkEvent.
        RegisterNetworkEventFunctions(*m_pNetObjects);
        // With client passing on, every handler gets the sending client, or null, as its first
        // argument.
        Handlers().SetPassClient(true);
    }
    ~NetworkEventsTest() override
    {
        // Scripts and clients are released in the body. Then the resource manager, whose host the
        // scripts run in, is reset before the remaining members are destroyed in reverse
        // declaration order.
        m_Scripts.clear();
        m_Clients = CClientTable();
        m_pResources.reset();
    }

    CScriptingHost& Host() { return m_pResources->GetHost(); }
    CNetworkHandlers& Handlers() { return m_pResources->GetNetworkHandlers(); }

    CTestEnvironment& Script(CResource* pOwner = nullptr)
    {
        // Each environment is adopted into a TRef stored in m_Scripts. The returned reference
        // points at the environment itself, not at the vector slot, so it stays valid when later
        // calls grow the vector.
        auto pEnvironment = TRef<CTestEnvironment>::Adopt(new CTestEnvironment(m_pVM, "script"));
        pEnvironment->SetOwner(pOwner);
        return *m_Scripts.emplace_back(std::move(pEnvironment));
    }

    // Adds a handler from the script that records each call as "<tag>: <arguments>".
    void AddRecordingHandler(CTestEnvironment& script, const char* name, const std::string& tag)
    {
        // The lambda captures the tag by value, since the handler runs after this function
        // returns.
        SCallResult result = script.Call("addNetworkHandler", name,
                                         script.Function([this, tag](CTestEnvironment&, const CArgumentArray& arguments)
                                                         { m_Calls.push_back(tag + ": " + Describe(arguments)); }));
        // An ASSERT in a void helper returns only from the helper, so the calling test carries on.
        ASSERT_TRUE(result.m_bOk) << result.m_Error;
        EXPECT_TRUE(result.Boolean());
    }

    CNetMachine* AddClient(int32_t index, std::string_view name)
    {
        auto pClient = MakeRef<CNetMachine>(m_pNetObjects.get());
        pClient->SetIndex(index);
        pClient->SetName(name);
        // The peer is keyed by index + 1, giving each client its own peer, which the trigger test
        // compares sends against.
        pClient->SetPeer(FakePeer(index + 1), SNetAddress{0x0100007F, 5000});
        pClient->SetJoined(true);
        // Being in the table makes the client one of those an everybody-send reaches, as the
        // trigger test shows.
        m_Clients.Set(index, pClient.Get());
        return pClient.Get();
    }

    // The server receiving message 10 with the payload from the client.
    void Receive(CNetMachine* pClient, const Bytes& payload)
    {
        // The stream reads straight from the caller's vector, which outlives the call.
        CMemoryStream stream(payload.data(), payload.size());
        // m_Warnings receives the rate-limited read warnings, which are counted per sending
        // client.
        ProcessNetworkEvent(Handlers(), pClient, &stream, nullptr, m_Warnings);
    }
    // A well-formed payload: the name and the values.
    static Bytes Payload(std::string_view name, const CArgumentArray& values)
    {
        // The payload is written through the real message writer, then the packet header is
        // stripped, leaving the bytes a client's message body holds.
        Packet packet(MSG_NETWORK_EVENT);
        EXPECT_TRUE(WriteNetworkEvent(packet, name, values));
        return Bytes(packet.GetBuffer() + Packet::HEADER_SIZE, packet.GetBuffer() + packet.GetSize());
    }
    static Bytes Payload(std::string_view name) { return Payload(name, CArgumentArray()); }

    // The lines logged since the log held first lines.
    std::vector<std::string> LinesFrom(size_t first) const
    {
        // first is the line count taken before an action, so the result is what that action
        // logged.
        return {m_Log.Lines().begin() + static_cast<long>(first), m_Log.Lines().end()};
    }
    bool Logged(const std::string& line) const
    {
        return std::find(m_Log.Lines().begin(), m_Log.Lines().end(), line) != m_Log.Lines().end();
    }

    CLogCapture m_Log;
    uint64_t m_NowMs = 0;
    // The limiter's clock is m_NowMs, declared just above so it is initialised before the lambda
    // can read it; tests move time by hand.
    CLogRateLimiter m_Warnings{{}, [this] { return m_NowMs; }};
    FileTest::TempDirectory m_Directory;
    CFileSystem m_FileSystem;
    std::unique_ptr<CNetGameResourceMgr> m_pResources;
    CTestVM* m_pVM;
    std::unique_ptr<CNetObjectMgr> m_pNetObjects;
    CRecordingNetServer m_Transport;
    CClientTable m_Clients;
    std::vector<TRef<CTestEnvironment>> m_Scripts;
    std::vector<std::string> m_Calls;
};

TEST_F(NetworkEventsTest, NamesDifferingOnlyInCaseShareTheirHandlers)
{
    CTestEnvironment& script = Script();
    AddRecordingHandler(script, "Ping", "first");
    AddRecordingHandler(script, "PING", "second");
    CNetMachine* pBob = AddClient(0, "Bob");

    // The handlers are registered as "Ping" and "PING", and the event arrives as "pInG"; both
    // handlers run.
    Receive(pBob, Payload("pInG"));

    // The calls are sorted because the two handlers' order is not part of the check.
    std::sort(m_Calls.begin(), m_Calls.end());
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"first: Bob", "second: Bob"}));
    EXPECT_FALSE(Logged("Network event pInG not bound serverside"));
}

TEST_F(NetworkEventsTest, HandlerReceivesTheClientFirstThenTheArgumentsInOrder)
{
    AddRecordingHandler(Script(), "score", "score");
    CNetMachine* pBob = AddClient(3, "Bob");
    CArgumentArray values;
    values.AppendInteger(7);
    values.AppendString("goal");
    values.AppendNull();
    values.AppendInteger(-1);

    // The same values go three ways: a received message with the client first, a direct dispatch
    // with no client (null first), and one with client passing off (no client argument).
    Receive(pBob, Payload("score", values));
    EXPECT_TRUE(Handlers().Dispatch(nullptr, "score", values));
    Handlers().SetPassClient(false);
    EXPECT_TRUE(Handlers().Dispatch(pBob, "score", values));

    EXPECT_EQ(m_Calls, (std::vector<std::string>{"score: Bob 7 goal null -1", "score: null 7 goal null -1",
                                                 "score: 7 goal null -1"}));
}

TEST_F(NetworkEventsTest, HandlerRemovingItsOwnNameRunsToTheEndAndIsGoneAfterwards)
{
    CTestEnvironment& script = Script();
    int runs = 0;
    // The body uses its function and environment after the removal: a handler
    // deleted while running would be a use after free.
    ASSERT_TRUE(script
                    .Call("addNetworkHandler", "once",
                          script.Function(
                              [&](CTestEnvironment& environment, const CArgumentArray&)
                              {
                                  // Removal matches names without regard to case and returns true
                                  // only when something was removed, so the second call finds
                                  // nothing.
                                  EXPECT_TRUE(environment.Call("removeNetworkHandler", "ONCE").Boolean());
                                  EXPECT_FALSE(environment.Call("removeNetworkHandler", "once").Boolean());
                                  ++runs;
                                  // While it runs, the removed handler still counts; removal takes
                                  // effect after the dispatch ends.
                                  EXPECT_EQ(Handlers().GetHandlerCount(), 1u);
                              }))
                    .m_bOk);
    CNetMachine* pBob = AddClient(0, "Bob");

    Receive(pBob, Payload("once"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Handlers().GetHandlerCount(), 0u);
    EXPECT_FALSE(Logged("Network event once not bound serverside"));

    // With the handler gone, the event is unbound and logged as such.
    Receive(pBob, Payload("once"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Logged("Network event once not bound serverside"));
}

TEST_F(NetworkEventsTest, RemovalInsideANestedDispatchWaitsForTheOutermost)
{
    CTestEnvironment& script = Script();
    AddRecordingHandler(script, "inner", "inner");
    ASSERT_TRUE(script
                    .Call("addNetworkHandler", "outer",
                          script.Function(
                              [&](CTestEnvironment& environment, const CArgumentArray&)
                              {
                                  // Dispatch returns whether a handler ran, so it is true here and
                                  // false after the removal.
                                  EXPECT_TRUE(Handlers().Dispatch(nullptr, "inner", CArgumentArray()));
                                  EXPECT_TRUE(environment.Call("removeNetworkHandler", "inner").Boolean());
                                  // The removed handler no longer runs, even though its actual
                                  // removal waits for the outer dispatch.
                                  EXPECT_FALSE(Handlers().Dispatch(nullptr, "inner", CArgumentArray()));
                                  // Many additions rehash the map under the running dispatch.
                                  for (int i = 0; i < 100; ++i)
                                      AddRecordingHandler(environment, "outer", "added");
                              }))
                    .m_bOk);

    EXPECT_TRUE(Handlers().Dispatch(nullptr, "outer", CArgumentArray()));
    // The hundred handlers added during the outer dispatch do not run in it.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"inner: null"}));
    // 101 handlers remain: the outer one and the hundred added. "inner" is gone once the outermost
    // dispatch returns.
    EXPECT_EQ(Handlers().GetHandlerCount(), 101u);
}

TEST_F(NetworkEventsTest, RemoveTakesOnlyTheCallingEnvironmentsHandlers)
{
    CTestEnvironment& first = Script();
    CTestEnvironment& second = Script();
    AddRecordingHandler(first, "hit", "first");
    AddRecordingHandler(second, "hit", "second");

    // "Hit" matches "hit" in the first script only, so the second script's handler stays.
    EXPECT_TRUE(first.Call("removeNetworkHandler", "Hit").Boolean());
    EXPECT_FALSE(first.Call("removeNetworkHandler", "hit").Boolean());
    EXPECT_TRUE(Handlers().Dispatch(nullptr, "hit", CArgumentArray()));
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"second: null"}));
    // Remove returns how many handlers it took; with a null environment it took the one left.
    EXPECT_EQ(Handlers().Remove("hit", nullptr), 1u);
}

TEST_F(NetworkEventsTest, AddingNeedsANameAndAFunction)
{
    CTestEnvironment& script = Script();
    // Argument numbers count from 1: the name is argument 1 and the function is argument 2.
    EXPECT_EQ(script.Call("addNetworkHandler", 5, script.Function({})).m_Error, "Expected string for argument 1");
    EXPECT_EQ(script.Call("addNetworkHandler", "ping", "pong").m_Error, "Expected Function for argument 2");
    EXPECT_EQ(Handlers().GetHandlerCount(), 0u);
}

TEST_F(NetworkEventsTest, StoppedResourceLosesItsHandlers)
{
    // A resource with one server script, whose text names the addHandlers callback registered
    // below.
    m_Directory.Write("resources/chat/meta.xml",
                      "<meta><script src=\"main.lua\" type=\"server\" language=\"lua\"/></meta>");
    m_Directory.Write("resources/chat/main.lua", "run addHandlers\n");
    m_pVM->AddCallback("addHandlers",
                       [this](CTestEnvironment& script)
                       {
                           AddRecordingHandler(script, "ping", "chat");
                           AddRecordingHandler(script, "pong", "chat");
                       });
    // This handler comes from a script with no owner, which stopping the resource must not touch.
    AddRecordingHandler(Script(), "ping", "other");
    m_pResources->LoadAll(false);
    CResource* pChat = m_pResources->FindResource("chat");
    ASSERT_TRUE(pChat && pChat->Start());
    // Three handlers exist: two from the resource and the unowned one.
    EXPECT_EQ(Handlers().GetHandlerCount(), 3u);

    ASSERT_TRUE(pChat->Stop(false, false));
    EXPECT_EQ(Handlers().GetHandlerCount(), 1u);
    // A null sender is accepted. With the resource stopped, only the unowned ping handler runs and
    // pong is unbound.
    Receive(nullptr, Payload("ping"));
    Receive(nullptr, Payload("pong"));
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"other: null"}));
    EXPECT_TRUE(Logged("Network event pong not bound serverside"));
}

TEST_F(NetworkEventsTest, UnreadableMessagesRunNoHandler)
{
    AddRecordingHandler(Script(), "ping", "ping");
    struct SCase
    {
        Bytes m_Payload;
        const char* m_Warning;
    };
    // A payload is a name length byte and the name, then an argument count byte, then each
    // argument as a type byte and its value. Integers take four little-endian bytes.
    const SCase cases[] = {
        {{}, "Failed to read the name of a network event."},
        {{0x09, 'p', 'i'}, "Failed to read the name of a network event."},
        {{0x04, 'p', 'i', 'n', 'g'},
         "Failed to read network arguments for network event ping: CArgument - The data ends early"},
        {{0x04, 'p', 'i', 'n', 'g', 0x02, ARGUMENT_INTEGER, 1, 0, 0, 0},
         "Failed to read network arguments for network event ping: CArgument - The data ends early"},
        {{0x04, 'p', 'i', 'n', 'g', 0x01, ARGUMENT_OBJECT},
         "Failed to read network arguments for network event ping: CArgument::Create(ARGUMENT_OBJECT) - Failed. "
         "(Argument 1 of 1)"},
        {{0x04, 'p', 'i', 'n', 'g', 0x01, 0xFF},
         "Failed to read network arguments for network event ping: CArgument::Create(unknown) - Failed. (Argument 1 "
         "of 1)"},
    };
    // The cases are an empty payload, a name length of 9 with only two bytes, a name with no
    // count, a count of 2 with one integer, an object type, which a client cannot send, and an
    // unknown type byte.
    for (const SCase& c : cases)
    {
        size_t before = m_Log.Lines().size();
        Receive(nullptr, c.m_Payload);
        // Each bad payload logs exactly one warning line, and no handler runs.
        EXPECT_EQ(LinesFrom(before), std::vector<std::string>{c.m_Warning});
    }
    EXPECT_TRUE(m_Calls.empty());
}

// Arguments "[[[...]]]": the argument list and depth - 1 arrays inside each other.
Bytes NestedArguments(std::string_view name, int depth)
{
    // The name is written with a one-byte length, so names over 255 bytes do not fit this helper.
    Bytes payload = {static_cast<uint8_t>(name.size())};
    payload.insert(payload.end(), name.begin(), name.end());
    // Depth 3 gives the name, then 01 ARRAY, 01 ARRAY, 00. That is a list holding one array
    // holding one empty array: three levels, counting the list itself. Depth 1 is just the empty
    // list.
    for (int level = 1; level < depth; ++level)
        payload.insert(payload.end(), {0x01, ARGUMENT_ARRAY});
    payload.push_back(0x00);
    return payload;
}

TEST_F(NetworkEventsTest, ArgumentsBeyondTheBoundsAreRefusedWithOneWarningEach)
{
    AddRecordingHandler(Script(), "big", "big");
    CNetMachine* pBob = AddClient(0, "Bob");
    // "big" with lists arrays of perList integers each.
    auto lists = [](size_t lists, size_t perList)
    {
        // lists(16, 255) gives 16 arrays and 4080 integers, 4096 values in all, since arrays count
        // as values too. lists(17, 240) gives 17 + 4080 = 4097.
        CArgumentArray arguments;
        for (size_t i = 0; i < lists; ++i)
        {
            auto pList = MakeRef<CArgumentArray>();
            for (size_t k = 0; k < perList; ++k)
                pList->AppendInteger(static_cast<int32_t>(k));
            arguments.Append(pList);
        }
        return Payload("big", arguments);
    };
    // "big" with one string, taking size bytes after the name: the count byte, the
    // type byte, the string's three-byte length and its text.
    auto text = [](size_t size)
    {
        // text(65536) makes 65531 's' characters, which with the five bytes named above give 65536
        // bytes after the name.
        CArgumentArray arguments;
        arguments.AppendString(std::string(size - 5, 's'));
        return Payload("big", arguments);
    };
    const std::string prefix = "Failed to read network arguments for network event big: ";
    struct SCase
    {
        const char* m_What;
        Bytes m_Payload;
        std::string m_Warning; // empty when the handler runs
    };
    const SCase cases[] = {
        {"16 levels", NestedArguments("big", 16), ""},
        {"17 levels", NestedArguments("big", 17), prefix + "CArgument - Containers nested deeper than 16 levels"},
        {"70 levels", NestedArguments("big", 70), prefix + "CArgument - Containers nested deeper than 16 levels"},
        {"4096 values", lists(16, 255), ""},
        {"4097 values", lists(17, 240), prefix + "CArgument - More than 4096 values"},
        {"64 KiB", text(65536), ""},
        {"64 KiB and a byte", text(65537), prefix + "65537 bytes of arguments, more than 65536"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        // Ten seconds between cases gives the rate limiter a full budget, so no warning is held
        // back.
        m_NowMs += 10000; // a whole budget for each case
        size_t before = m_Log.Lines().size();
        m_Calls.clear();
        Receive(pBob, c.m_Payload);
        std::vector<std::string> lines = LinesFrom(before);
        if (c.m_Warning.empty())
        {
            // gtest streams the message only on failure, which here means lines is not empty, so
            // front() is read only then.
            EXPECT_TRUE(lines.empty()) << lines.front();
            EXPECT_EQ(m_Calls.size(), 1u);
        }
        else
        {
            EXPECT_EQ(lines, std::vector<std::string>{c.m_Warning});
            EXPECT_TRUE(m_Calls.empty());
        }
    }
}

TEST_F(NetworkEventsTest, EventWithoutHandlerIsDroppedAfterItsName)
{
    CNetMachine* pBob = AddClient(0, "Bob");
    // Arguments that would fail to read, and far too deep: none of it is looked at.
    Bytes payload = NestedArguments("nobody", 100000);
    payload.push_back(0xFF);

    size_t before = m_Log.Lines().size();
    Receive(pBob, payload);
    EXPECT_EQ(LinesFrom(before), std::vector<std::string>{"Network event nobody not bound serverside"});
}

TEST_F(NetworkEventsTest, WarningsAreLimitedPerClient)
{
    CNetMachine* pBob = AddClient(0, "Bob");
    CNetMachine* pAnn = AddClient(1, "Ann");
    size_t before = m_Log.Lines().size();
    // Bob sends 25 events at one instant; the first ten warnings are logged and 15 are held back.
    for (int i = 0; i < 25; ++i)
        Receive(pBob, Payload("nobody"));
    // Ann has her own budget, so her warning is logged while Bob's are being held.
    Receive(pAnn, Payload("nobody"));
    m_NowMs += 1000;
    // A second later, Bob's next warning is logged with the count of the 15 held, and the one
    // after is held again.
    Receive(pBob, Payload("nobody"));
    Receive(pBob, Payload("nobody"));
    // The first flush, still within that second, prints nothing. After another second, the flush
    // reports the one held line.
    m_Warnings.Flush();
    m_NowMs += 1000;
    m_Warnings.Flush();

    // Ten of Bob's, Ann's own, then Bob's next with the count of those held back.
    std::vector<std::string> expected(12, "Network event nobody not bound serverside");
    expected.back() += " (15 similar lines suppressed)";
    expected.emplace_back("Suppressed 1 similar line from Bob");
    EXPECT_EQ(LinesFrom(before), expected);
}

TEST_F(NetworkEventsTest, TriggerSendsMessage10ToTheClientOrEverybody)
{
    CNetMachine* pBob = AddClient(2, "Bob");
    CTestEnvironment& script = Script();
    // pBob as the target sends reliably to that client only. nullptr in the unreliable call
    // addresses every client, here only Bob.
    ASSERT_TRUE(script.Call("triggerNetworkEvent", "pong", pBob, 7, "hi").Boolean());
    ASSERT_TRUE(script.Call("triggerNetworkEventUnreliable", "tick", nullptr).Boolean());

    ASSERT_EQ(m_Transport.m_Sends.size(), 2u);
    const SRecordedSend& toBob = m_Transport.m_Sends[0];
    EXPECT_EQ(toBob.m_Peer, pBob->GetPeer());
    EXPECT_EQ(toBob.m_MessageId, MSG_NETWORK_EVENT);
    // The payload is the name length and name, an argument count of 2, the integer 7 in four
    // little-endian bytes, then the string "hi" after its length byte.
    EXPECT_EQ(toBob.m_Payload, (Bytes{0x04, 'p', 'o', 'n', 'g', 0x02, ARGUMENT_INTEGER, 0x07, 0x00, 0x00, 0x00,
                                      ARGUMENT_STRING, 0x02, 'h', 'i'}));
    EXPECT_EQ(toBob.m_Flags, NET_SEND_RELIABLE);
    EXPECT_EQ(toBob.m_Priority, NET_PRIORITY_LOW);
    EXPECT_EQ(toBob.m_Channel, 0);

    const SRecordedSend& toAll = m_Transport.m_Sends[1];
    EXPECT_EQ(toAll.m_Peer, pBob->GetPeer());
    EXPECT_EQ(toAll.m_Payload, (Bytes{0x04, 't', 'i', 'c', 'k', 0x00}));
    EXPECT_EQ(toAll.m_Flags, NET_SEND_UNRELIABLE);
    EXPECT_EQ(toAll.m_Priority, NET_PRIORITY_LOW);
    EXPECT_EQ(toAll.m_Channel, 0);
}

TEST_F(NetworkEventsTest, TriggerRefusesWhatCannotBeSent)
{
    CNetMachine* pBob = AddClient(0, "Bob");
    CTestEnvironment& script = Script();
    auto pInstance = MakeRef<CBaseObject>();
    auto pNested = MakeRef<CArgumentArray>();
    pNested->AppendInteger(1);
    pNested->AppendObject(pInstance.Get());

    // Argument numbers count the event name as 1, so the instance after the target and 1 is
    // argument 4. A nested array holding an instance is refused as a whole.
    EXPECT_EQ(script.Call("triggerNetworkEvent", "e", pBob, 1, pInstance.Get()).m_Error,
              "Argument 4 cannot be sent over the network");
    EXPECT_EQ(script.Call("triggerNetworkEventUnreliable", "e", nullptr, TRef<CArgument>(pNested)).m_Error,
              "Argument 3 cannot be sent over the network");
    // A string where the client should be is refused.
    EXPECT_EQ(script.Call("triggerNetworkEvent", "e", "Bob").m_Error, "Expected Client for argument 2");

    std::vector<TRef<CArgument>> tooMany = {MakeArgument("e"), MakeArgument(nullptr)};
    // This passes the name, the null target and one value more than MAX_ENCODED_COUNT, so the call
    // fails before anything is sent.
    tooMany.resize(2 + CArgumentArray::MAX_ENCODED_COUNT + 1, MakeArgument(0));
    EXPECT_FALSE(script.CallWithArguments("", "triggerNetworkEvent", nullptr, tooMany).m_bOk);
    // None of the refused calls reached the transport.
    EXPECT_TRUE(m_Transport.m_Sends.empty());
}

} // namespace
