-- A small free-roam mode: every player who joins is spawned at the next of a few
-- spawn points, beside cars and pickups this script places; freeroam.map places
-- more of them. Try it with the bot, which learns the world it is sent:
--   vortan-bot --nick Ann --sync --wait 3000 --quit
-- walks Ann's player round a circle and lists the elements the bot was given.

local spawnPoints = {
    Vec3(1000, -900, 15),
    Vec3(1008, -900, 15),
    Vec3(1016, -900, 15),
}
local nextSpawn = 1

-- The heading is in radians; 0 faces along the x axis.
local function spawn(client)
    spawnPlayer(client, spawnPoints[nextSpawn], 1.57)
    nextSpawn = nextSpawn % #spawnPoints + 1
end

-- game is the namespace of the game's elements. Vehicle models come from the
-- game; a new vehicle gets random colours the game uses for its model.
game.createVehicle(90, Vec3(995, -910, 15))
game.createVehicle(110, Vec3(1005, -910, 15))
game.createVehicle(126, Vec3(1015, -910, 15))
game.createPickup(1240, Vec3(1008, -890, 15))

addEventHandler("OnPlayerJoined", function(event, client)
    spawn(client)
    print("freeroam: " .. client.name .. " spawned")
end)

-- "/spawn" in the chat starts over at the next spawn point.
addCommandHandler("spawn", function(command, parameters, client)
    if not client.console then
        spawn(client)
    end
end)
