-- A first resource: an event handler, a command, a timer and an exported
-- function. Everything it registers goes away when the resource stops.

local startedAt = os.time()

-- "90" -> "1 min 30 s". Exported, so other resources can call it (see stats).
local function formatDuration(seconds)
    return string.format("%d min %d s", seconds // 60, seconds % 60)
end
exportFunction("formatDuration", formatDuration)

-- Bound to this resource: runs when hello itself has started, not for others.
bindEventHandler("OnResourceStart", thisResource, function(event, resource)
    print("hello: " .. resource.name .. " " .. resource.version .. " started")
end)

-- Runs once, after every resource in server.xml has been started.
addEventHandler("OnServerStart", function(event)
    print("hello: the server is up; type uptime or stats at the console")
end)

-- Type "uptime" at the console. Handlers get the command name, the text after it
-- and the issuing client (the console's own client for typed lines).
addCommandHandler("uptime", function(command, parameters, client)
    print("hello: up for " .. formatDuration(os.time() - startedAt))
end)

-- Players type "/hello" in the game chat, which sends the command "hello"; try
-- it with the bot: vortan-bot --nick Ann --command "hello there" --wait 500 --quit
addCommandHandler("hello", function(command, parameters, client)
    local said = parameters ~= "" and (": " .. parameters) or ""
    print("hello: " .. client.name .. " (client " .. client.index .. ") says hello" .. said)
end)

-- Every player who has finished joining is greeted in the log.
addEventHandler("OnPlayerJoined", function(event, client)
    print("hello: welcome, " .. client.name .. "! Type /hello in the chat")
end)

-- Every ten minutes of server time; setTimeout would run it once.
setInterval(function()
    print("hello: still running, up for " .. formatDuration(os.time() - startedAt))
end, 10 * 60 * 1000)

-- Network events from client scripts: a client that triggers "ping" gets "pong"
-- back with the same values. Server handlers receive the sending client first.
addNetworkHandler("ping", function(client, ...)
    triggerNetworkEvent("pong", client, ...)
end)
