// The game's events as a game server registers them: after the server's own, with
// their descriptions, argument counts and whether handlers can prevent the
// default; only the two events of a client have it as their source.

#include "Game/RivoServer.h"

#include "Engine/FileSystem.h"
#include "Scripting/Events/EventRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tessel3D;

TEST(GameEventsTest, GameEventsFollowTheServerEventsWithTheirRules)
{
    CFileSystem fileSystem;
    CRivoServer server(fileSystem);
    const auto& types = server.GetResourceMgr().GetEvents().GetEventTypes();
    // The game's events are read from OnPedCrouch on. If it is missing, first is the end and the
    // list stays empty, which fails the comparison.
    auto first =
        std::find_if(types.begin(), types.end(), [](const auto& pType) { return pType->GetName() == "OnPedCrouch"; });
    std::vector<std::string> events;
    // At most eleven events are read, whatever follows them.
    for (auto it = first; it != types.end() && events.size() < 11; ++it)
    {
        const EventHandlers::CEventType& type = **it;
        // A source index is shown only for events that have one; among these, only
        // OnRequestSession and OnAddFourNetworkEvent do.
        std::string source = type.GetSourceIndex() == EventHandlers::CEventType::NO_SOURCE
                                 ? ""
                                 : " source " + std::to_string(type.GetSourceIndex());
        events.push_back(type.GetName() + " " + std::to_string(type.GetRequiredArgumentCount()) +
                         (type.CanPreventDefault() ? " cancellable" : "") + source + ": " + type.GetDescription());
    }
    // Each line reads: name, required argument count, cancellable when handlers can prevent the
    // default, any source index, then the description.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "OnPedCrouch 1: Called when a ped starts crouching",
                          "OnPedEnterVehicle 3 cancellable: Called when a ped is entering a vehicle.",
                          "OnPedExitVehicle 2 cancellable: Called when a ped is exiting a vehicle.",
                          "OnPedFall 4: Called when a ped starts falling to floor",
                          "OnPedJump 1: Called when a ped starts jumping",
                          "OnPedSpawn 1: Called when a ped is spawned.",
                          "OnPedUncrouch 1: Called when a ped starts uncrouching",
                          "OnPedWasted 5: Called when a ped is wasted.",
                          "OnPickupCollected 2: Called when a pickup is collected",
                          "OnRequestSession 2 cancellable source 0: Called when a session is requested",
                          "OnAddFourNetworkEvent 5 source 0: Called when Four adds a network event",
                      }));
    // The game's manager keeps its own pointer to the OnPedSpawn type, and it must be the very
    // object the registry holds.
    EXPECT_EQ(server.GetGame().GetManager().m_Events.m_pPedSpawn,
              server.GetResourceMgr().GetEvents().FindEventType("OnPedSpawn"));
}
