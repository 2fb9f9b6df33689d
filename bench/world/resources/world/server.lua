-- The world benchmark's world: ELEMENT_COUNT elements (settings.lua) spread over
-- the map in a fixed mix, and every joining player spawned at the place of its
-- group.

local HALF_EXTENT = 3000

-- Every vehicle model of the first game's colour table but 124, which would be a train.
local vehicleModels = {}
for model = 90, 129 do
    if model ~= 124 then
        table.insert(vehicleModels, model)
    end
end

-- Out of every 40 elements: 24 vehicles, 10 objects, 5 pickups and a blip.
local function createElement(number, position)
    local slot = number % 40
    if slot < 24 then
        return game.createVehicle(vehicleModels[number % #vehicleModels + 1], position)
    elseif slot < 34 then
        return game.createObject(1000 + slot, position)
    elseif slot < 39 then
        return game.createPickup(1240 + slot, position)
    end
    return game.createBlip(slot, position)
end

-- The same world in every run.
math.randomseed(11)
for number = 1, ELEMENT_COUNT do
    local position = Vec3(math.random(-HALF_EXTENT, HALF_EXTENT), math.random(-HALF_EXTENT, HALF_EXTENT), 10)
    createElement(number, position)
end
print(string.format("world: %d elements created", ELEMENT_COUNT))

-- Group 0 at (0, 0, 10), the others GROUP_SPACING apart along x; the clients
-- walk round where they are spawned.
addEventHandler("OnPlayerJoined", function(event, client)
    spawnPlayer(client, Vec3((client.index % GROUPS) * GROUP_SPACING, 0, 10))
end)
