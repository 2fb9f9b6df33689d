-- A second resource that uses the function hello exports. Each resource has its
-- own globals: hello's local and global variables are not visible here.

local hello = findResourceByName("hello")
local formatDuration = hello:getExport("formatDuration")

-- Type "stats" at the console.
addCommandHandler("stats", function(command, parameters, client)
    local resources = getResources()
    local running = 0
    for _, resource in ipairs(resources) do
        if resource.isStarted then
            running = running + 1
        end
    end
    print(string.format("stats: %d of %d resources running", running, #resources))
end)

print("stats: a 90 second wait is " .. formatDuration(90))
