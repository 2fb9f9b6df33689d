// The game's script API as Lua resources see it: every creation function's
// element or failure text on the first and the fourth game (also once the element
// table is full), the element lists and counts as elements come and go, and the
// vehicles and pickups of a resource's map, which go when the resource stops.

#include "LuaResources.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Names an element by its kind, with the resource that created it; "spawned" when
// "OnPedSpawn" fired for it during the call. Errors are shown without the script
// location.
const std::string DESCRIBE = R"(
local kinds = {[ELEMENT_PLAYER] = "Player", [ELEMENT_PED] = "Ped", [ELEMENT_TRAIN] = "Train",
    [ELEMENT_VEHICLE] = "Vehicle", [ELEMENT_OBJECT] = "Object", [ELEMENT_BUILDING] = "Building",
    [ELEMENT_BLIP] = "Blip", [ELEMENT_PICKUP] = "Pickup", [8194] = "Marker", [ELEMENT_DUMMY] = "Dummy"}
local spawned
addEventHandler("OnPedSpawn", function(event, ped) spawned = ped.id end)
function describe(ok, value)
    if not ok then
        return "error: " .. value:gsub('^%[string "[^"]*"%]:%d+: ', "")
    elseif type(value) ~= "userdata" then
        return tostring(value)
    end
    local text = kinds[value.type] .. (value.id >= 0 and "" or " without id") .. " of " .. value.resource.name
    return spawned == value.id and text .. ", spawned" or text
end
function run(index, snippet)
    spawned = nil
    print("case " .. index .. ": " .. describe(pcall(snippet)))
end
)";

// Pairs a Lua expression with the line describe() must print for it after "case N: ". Both tests
// read the cases in array order.
struct SCreationCase
{
    // Pasted after "local result = ", so it must be a single expression. It may use the globals
    // vehicle and last that CreationScript sets up.
    const char* m_pSnippet;
    // The text describe() gives for the value. That is an element's kind and resource with ",
    // spawned" when OnPedSpawn fired, "error: " plus the message without its script location, or
    // tostring of any other value such as "false".
    const char* m_pResult;
    // The result on a server of the fourth game, when it differs.
    const char* m_pFourthGameResult = nullptr;
};

// Run in order; "vehicle" is a vehicle made before the first case.
const SCreationCase CREATION_CASES[] = {
    {"game.createVehicle(124)", "Train of api", "Vehicle of api"},
    {"rivo.createVehicle(400, {1, 2, 3})", "Vehicle of api"},
    {"game.createBuilding(1, Vec3(0, 0, 0))", "Building of api"},
    {"game.createObject(2)", "Object of api"},
    {"game.createPed(3, {4, 5, 6})", "Ped of api, spawned"},
    {"game.createPlayer(4)", "Player of api, spawned"},
    {"game.createBlip(0, {0, 0, 0}, 3, 0xFF0000FF)", "Blip of api"},
    {"game.createBlipAttachedTo(vehicle, 5)", "Blip of api"},
    {"game.createPickup(1242)", "Pickup of api"},
    {"game.createPickup(1242, {0, 0, 0}, 0)", "error: Pickup type 0 is invalid"},
    {"game.createPickup(1242, {0, 0, 0}, 256)", "error: Pickup type 256 is invalid"},
    {"game.createSphere({0, 0, 0})", "Marker of api"},
    {"game.createDummyElement({0, 0, 0})", "Dummy of api"},
    {"game.createVehicle(400, {0 / 0, 0, 0})", "error: Position of argument 2 is not finite"},
    {"game.createSphere({0, math.huge, 0}, 2)", "error: Position of argument 1 is not finite"},
    {"game.createBlip(1, {0, 0, -math.huge})", "error: Position of argument 2 is not finite"},
    {"spawnPlayer(getConsole(), {0, 0, 0})", "error: Client Console is not connected"},
    {"spawnPlayer(getConsole(), {0, 0, 0}, 0 / 0)", "error: Heading is not finite"},
    {"game.fadeCamera(getConsole(), true)", "false"},
    {"fadeCamera(getConsole(), false, 2.0, 0xFF000000)", "false"},
    {"game.quickMatch(getConsole(), 8, 1)", "error: Rivo Four specific function.", "false"},
    {"game.hostSession(getConsole(), 8, 1)", "error: Rivo Four specific function.", "false"},
    {"game.joinSession(getConsole(), getConsole())", "error: Rivo Four specific function.", "false"},
};

// Run once no element fits in the table any more.
const SCreationCase FULL_WORLD_CASES[] = {
    {"game.createDummyElement({0, 0, 0})", "error: Failed to create element"},
    {"game.createVehicle(400)", "error: Failed to create vehicle"},
    {"game.createBuilding(1)", "error: Failed to create building"},
    {"game.createObject(2)", "error: Failed to create object"},
    {"game.createPed(3)", "error: Failed to create ped"},
    {"game.createPlayer(4)", "error: Failed to create player"},
    {"game.createBlip(1, {0, 0, 0})", "error: Failed to create blip"},
    {"game.createBlipAttachedTo(vehicle, 1)", "error: Failed to create blip"},
    {"game.createPickup(1242)", "error: Failed to create pickup"},
    {"game.createSphere({0, 0, 0})", "error: Failed to create marker"},
    {"(function() destroyElement(last) return game.createVehicle(400) end)()", "Vehicle of api"},
};

// The cases as one script: the first table, then the table is filled with dummies
// (the last one kept as "last"), then the second.
std::string CreationScript()
{
    // The vehicle is created outside pcall. If that call raised, the rest of the script would not
    // run, "cases done" would never print and the test would fail at its wait, not at a case.
    std::string script = DESCRIBE + "vehicle = game.createVehicle(400)\n";
    // One counter runs across both tables, so the full-world cases continue the numbering. With 23
    // creation cases they are printed as case 23 to case 33, and the test must count in the same
    // way.
    size_t index = 0;
    auto add = [&](const SCreationCase& check)
    {
        // Case 0 becomes run(0, function() local result = game.createVehicle(124) return result
        // end). The local keeps only the first return value, and run's pcall turns a raised error
        // into an "error: " line.
        script += "run(" + std::to_string(index++) + ", function() local result = " + check.m_pSnippet +
                  " return result end)\n";
    };
    for (const SCreationCase& check : CREATION_CASES)
        add(check);
    // Each successful pcall makes the new dummy the global last. The loop ends at the first failed
    // creation, so the table is full and last holds the newest dummy. The final full-world case
    // destroys that dummy to free exactly one slot.
    script += "repeat local ok, made = pcall(game.createDummyElement, {0, 0, 0}) last = ok and made or last "
              "until not ok\n";
    for (const SCreationCase& check : FULL_WORLD_CASES)
        add(check);
    // The marker comes after every run line. Seeing it means all cases have printed.
    return script + "print('cases done')\n";
}

} // namespace

TEST(GameApiTest, CreationFunctionsReturnTheirElementOrTheirFailureText)
{
    // The same script runs once per game. Only cases with m_pFourthGameResult expect different
    // text on rivo:four.
    for (const char* pGame : {"rivo:one", "rivo:four"})
    {
        SCOPED_TRACE(pGame);
        const bool bFourth = std::string(pGame) == "rivo:four";
        // A new server each pass, so the elements of the first game, including its full table, do
        // not reach the second.
        ServerProcess server;
        WriteLuaResource(server, "api", CreationScript());
        StartServer(server, std::string("<game>") + pGame + "</game>" + ResourcesToStart({"api"}));
        ASSERT_TRUE(server.WaitForOutput("cases done\n")) << server.GetOutput();
        const std::string output = server.GetOutput();
        // Must follow CreationScript's numbering: creation cases from 0, then full-world cases
        // carrying on from where they stopped.
        size_t index = 0;
        for (const SCreationCase& check : CREATION_CASES)
        {
            // For example, game.createVehicle(124) is expected to give "Train of api" on rivo:one
            // but "Vehicle of api" on rivo:four. Cases without a fourth-game text expect m_pResult
            // on both.
            const char* pExpected = bFourth && check.m_pFourthGameResult ? check.m_pFourthGameResult : check.m_pResult;
            EXPECT_EQ(CaseResult(output, "case", index++), pExpected) << check.m_pSnippet;
        }
        for (const SCreationCase& check : FULL_WORLD_CASES)
            EXPECT_EQ(CaseResult(output, "case", index++), check.m_pResult) << check.m_pSnippet;
    }
}

TEST(GameApiTest, ListsAndCountsFollowElementsAsTheyComeAndGo)
{
    ServerProcess server;
    // One element of each kind, with vehicle model 124 giving the Train. lists() reaches
    // get<Name>Count and get<Name>s through _ENV, using getPhysicals for Physical. It prints each
    // list once before and once after every element is destroyed.
    WriteLuaResource(server, "lists", DESCRIBE + R"(
local made = {game.createVehicle(400), game.createVehicle(124), game.createPed(1), game.createPlayer(2),
    game.createObject(3), game.createBuilding(4), game.createBlip(1, {0, 0, 0}), game.createPickup(5),
    game.createSphere({0, 0, 0}), game.createDummyElement({0, 0, 0})}
local function kindsOf(elements)
    local names = {}
    for _, element in ipairs(elements) do names[#names + 1] = kinds[element.type] end
    return table.concat(names, " ")
end
local function lists()
    for _, name in ipairs({"Blip", "Building", "Element", "Marker", "Object", "Ped", "Physical", "Pickup",
                           "Player", "Train", "Vehicle"}) do
        local plural = name == "Physical" and "Physicals" or name .. "s"
        print(name .. ": " .. _ENV["get" .. name .. "Count"]() .. " [" .. kindsOf(_ENV["get" .. plural]()) .. "]")
    end
end
lists()
for _, element in ipairs(made) do destroyElement(element) end
print("all destroyed")
lists()
)");
    StartServer(server, ResourcesToStart({"lists"}));
    ASSERT_TRUE(server.WaitForOutput("all destroyed\n")) << server.GetOutput();
    // The counts show that the lists overlap: Ped includes the player, Vehicle includes the train,
    // and Physical covers vehicles, trains, peds, players and objects. After destruction every
    // count is 0 and every list empty.
    EXPECT_TRUE(server.WaitForOutput("Blip: 1 [Blip]\n"
                                     "Building: 1 [Building]\n"
                                     "Element: 10 [Vehicle Train Ped Player Object Building Blip Pickup Marker Dummy]\n"
                                     "Marker: 1 [Marker]\n"
                                     "Object: 1 [Object]\n"
                                     "Ped: 2 [Ped Player]\n"
                                     "Physical: 5 [Vehicle Train Ped Player Object]\n"
                                     "Pickup: 1 [Pickup]\n"
                                     "Player: 1 [Player]\n"
                                     "Train: 1 [Train]\n"
                                     "Vehicle: 2 [Vehicle Train]\n"
                                     "all destroyed\n"
                                     "Blip: 0 []\n"
                                     "Building: 0 []\n"
                                     "Element: 0 []\n"
                                     "Marker: 0 []\n"
                                     "Object: 0 []\n"
                                     "Ped: 0 []\n"
                                     "Physical: 0 []\n"
                                     "Pickup: 0 []\n"
                                     "Player: 0 []\n"
                                     "Train: 0 []\n"
                                     "Vehicle: 0 []\n"))
        << server.GetOutput();
}

TEST(GameApiTest, MapVehiclesAndPickupsBelongToTheirResourceAndGoWithIt)
{
    ServerProcess server;
    // The map mixes posX and x spellings and angle and rotZ headings. It has a numeric prefix in
    // "6abc" and "402 and more" read as 6 and 402, a NaN position, a vehicle with no position
    // placed at (0, 0, 0), and a spawnpoint that lists as no element. Counting children from 0,
    // the NaN vehicle is element 4.
    server.WriteFile("resources/world/map.xml", R"(<map>
    <vehicle posX="1" posY="2" posZ="3" angle="90" model="400"/>
    <spawnpoint x="9" y="9" z="9"/>
    <vehicle x="-4.5" y="5e1" z="6abc" rotZ="45" model="124"/>
    <pickup posX="7" y="8" posZ="9" model="1242"/>
    <vehicle posX="nan" posY="0" posZ="0" model="401"/>
    <vehicle model="402 and more" angle="-90"/>
</map>)");
    // The map is passed as the resource's extra meta text. The script prints every element with
    // its creator and position, a vehicle's model and heading in radians (angle 90 gives 1.5708,
    // rotZ 45 gives 0.7854), then the element count.
    WriteLuaResource(server, "world", DESCRIBE + R"lua(
for _, element in ipairs(getElements()) do
    local position = element.position
    local text = string.format("%s (%g, %g, %g)", describe(true, element), position.x, position.y, position.z)
    if element:isType(ELEMENT_VEHICLE) then
        text = text .. string.format(" model %d heading %.4f", element.modelIndex, element.heading)
    end
    print(text)
end
print("elements: " .. getElementCount())
)lua",
                     R"(<map src="map.xml" type="server"/>)");
    // An element of another resource. The world listing must include it, and a restart of world
    // must leave it, which keeps the count at 5.
    WriteLuaResource(server, "keeper", "game.createDummyElement({0, 0, 0})");
    // The expected output lists keeper's dummy first, which relies on keeper's script running
    // before world's.
    StartServer(server, ResourcesToStart({"keeper", "world"}));
    EXPECT_TRUE(server.WaitForOutput("Dummy of keeper (0, 0, 0)\n"
                                     "Vehicle of world (1, 2, 3) model 400 heading 1.5708\n"
                                     "Train of world (-4.5, 50, 6) model 124 heading 0.7854\n"
                                     "Pickup of world (7, 8, 9)\n"
                                     "Vehicle of world (0, 0, 0) model 402 heading -1.5708\n"
                                     "elements: 5\n"))
        << server.GetOutput();
    // Stopping the resource takes its elements with it, and only them.
    EXPECT_TRUE(Type(server, "restart world", "elements: 5\n")) << server.GetOutput();
    // The skipped NaN vehicle is reported by its index from 0 and its tag, not by a line in the
    // listing.
    EXPECT_TRUE(server.WaitForOutput("Map of resource world: element 4 (vehicle) skipped, its position is not finite"));
}
