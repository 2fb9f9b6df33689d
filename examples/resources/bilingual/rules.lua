-- The Lua half keeps the score and exports what the JavaScript half may ask.
local scores = {}

exportFunction("addPoints", function(name, points)
    scores[name] = (scores[name] or 0) + points
    return scores[name]
end)

-- The JavaScript half announces every change through this event.
addEvent("OnScoreChanged", 2)
addEventHandler("OnScoreChanged", function(event, name, total)
    print("bilingual (lua): " .. name .. " now has " .. total .. " points")
end)
