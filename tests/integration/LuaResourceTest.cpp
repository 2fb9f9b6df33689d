// Lua resources run by the real server: handlers, timers, commands and exports
// behave as scripts are told, resources keep their globals to themselves, and
// every kind of broken resource is reported while the server keeps running.

#include "LuaResources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// Each handler prints what it received so the test can match it. The interval counts its own runs
// and clears itself from inside its third run, printing what clearInterval returned; any later run
// would print a line the test requires to be absent. The argument after the delay reaches the
// timeout callback as word, and add is the export the calculator calls.
const char* const GREETER = R"(
addCommandHandler("greet", function(command, parameters, client)
    print("Hello " .. parameters .. " from " .. command .. ", client " .. tostring(client and client.name))
end)
addEventHandler("OnResourceStart", function(event, resource)
    print(event.name .. " " .. resource.name)
end)
setTimeout(function(word) print("timeout " .. word) end, 200, "fired")
local runs = 0
local interval
interval = setInterval(function()
    runs = runs + 1
    if runs == 3 then
        print("interval ran 3 times, cleared: " .. tostring(clearInterval(interval)))
    elseif runs > 3 then
        print("interval ran again")
    end
end, 10)
exportFunction("add", function(a, b) return a + b end)
)";

// Runs at load, after greeter because of the dependency, so the export already exists: 2 and 3 go
// through greeter's add to give 5. The relative path climbs out of this resource's folder, and the
// test expects loadTextFile to return nil for it.
const char* const CALCULATOR = R"(
local greeter = findResourceByName("greeter")
print("2 + 3 = " .. greeter:getExport("add")(2, 3))
print("outside the resource: " .. tostring(loadTextFile("../greeter/server.lua")))
)";

} // namespace

// Only calculator is configured. Greeter starts because calculator names it as a dependency, and
// it finishes starting, start handler included, before calculator's script body runs. The count
// reads 1/1, so greeter, started this way, is not counted.
TEST(LuaResourceTest, HandlersTimersCommandsAndExportsWork)
{
    ServerProcess server;
    WriteLuaResource(server, "greeter", GREETER);
    // The dependency element goes into meta.xml ahead of the script element, as
    // WriteSingleScriptResource builds it.
    WriteLuaResource(server, "calculator", CALCULATOR, R"(<dependency src="greeter"/>)");
    StartServer(server, ResourcesToStart({"calculator"}));
    // The lines form one string, so they are expected in this order: calculator announced, greeter
    // started in full, calculator's body, then calculator's own start event.
    EXPECT_TRUE(server.WaitForOutput("Starting resources...\n"
                                     "START: Starting resource calculator...\n"
                                     "START: Starting resource greeter...\n"
                                     "OnResourceStart greeter\n"
                                     "START: Resource greeter started.\n"
                                     "2 + 3 = 5\n"
                                     "outside the resource: nil\n"
                                     "OnResourceStart calculator\n"
                                     "START: Resource calculator started.\n"
                                     "1/1 Resources loaded, 0 failed\n"))
        << server.GetOutput();
    // The interval clears itself on its third run, and clearInterval reports true for that live
    // interval.
    EXPECT_TRUE(server.WaitForOutput("interval ran 3 times, cleared: true\n")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("timeout fired\n")) << server.GetOutput();
    // Typed as Greet, yet the expected line shows the handler runs and gets the command word as
    // typed, the rest of the line as parameters, and a console client named Console.
    EXPECT_TRUE(Type(server, "Greet the world", "Hello the world from Greet, client Console\n")) << server.GetOutput();
    // The waits above give the cleared interval time to fire again, and a fourth run would have
    // printed this text.
    EXPECT_EQ(server.GetOutput().find("interval ran again"), std::string::npos);

    // Stopping the resource takes its command with it.
    EXPECT_TRUE(Type(server, "stop greeter", "Stopped resource greeter\n"));
    // Type looks for the text anywhere in the output that follows the typed line, so the message
    // may have more around it.
    EXPECT_TRUE(Type(server, "greet again", "'greet' is not recognized"));
}

// left writes a global and adds a field to the string library. right, started after it, sees
// neither, so each resource has its own globals and its own string table.
TEST(LuaResourceTest, ResourcesDoNotSeeEachOthersGlobalsOrLibraries)
{
    ServerProcess server;
    WriteLuaResource(server, "left", R"(
secret = "left's"
string.shout = function(text) return text:upper() end
print("left: " .. secret .. " " .. string.shout("loud"))
)");
    WriteLuaResource(server, "right", R"(print("right: " .. tostring(secret) .. " " .. tostring(string.shout)))");
    StartServer(server, ResourcesToStart({"left", "right"}));
    EXPECT_TRUE(server.WaitForOutput("left: left's LOUD\n")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("right: nil nil\n")) << server.GetOutput();
}

// Resources broken in different ways: a script that raises at load, a handler that raises only
// when called, XML cut off mid-attribute, a script file that does not exist, a script path leading
// into another resource, and two resources that depend on each other.
TEST(LuaResourceTest, BrokenResourcesAreReportedAndTheServerKeepsRunning)
{
    ServerProcess server;
    WriteLuaResource(server, "failing", "error('deliberate')");
    WriteLuaResource(server, "fragile", "addCommandHandler('boom', function() error('handler failed') end)");
    server.WriteFile("resources/malformed/meta.xml", "<meta><script src=");
    server.WriteFile("resources/nofile/meta.xml",
                     R"(<meta><script src="missing.lua" type="server" language="lua"/></meta>)");
    server.WriteFile("resources/escape/meta.xml",
                     R"(<meta><script src="../fragile/server.lua" type="server" language="lua"/></meta>)");
    // ping and pong name each other. The expected output shows ping starting pong, pong finishing,
    // then ping finishing, so the cycle is walked only once.
    WriteLuaResource(server, "ping", "print('ping')", R"(<dependency src="pong"/>)");
    WriteLuaResource(server, "pong", "print('pong')", R"(<dependency src="ping"/>)");
    // nofile and escape are not configured, yet their failures appear, so resource folders are
    // read even when not configured. malformed is configured but was never loaded, hence "resource
    // not found".
    StartServer(server, ResourcesToStart({"failing", "malformed", "fragile", "ping"}));

    std::string output = server.GetOutput();
    // Each string is looked for on its own, so separate strings may appear in any order, while the
    // lines inside one string must be adjacent. 2/4 counts fragile and ping; pong, started only as
    // a dependency, is not counted.
    for (const char* text : {
             "Failed to load resource escape!\n",
             "Failed to load resource malformed!\n",
             "unable to load script missing.lua in resource nofile!\nFailed to load resource nofile!\n",
             "unable to load script ../fragile/server.lua in resource escape!\n",
             "START: Starting resource failing...\n"
             "SCRIPT ERROR: [string \"/resources/failing/server.lua\"]:1: deliberate\n"
             "START: Resource failing failed to load!\n"
             "STOP: Stopping resource failing...\n"
             "STOP: Resource failing stopped.\n"
             "Error loading resource failing!\n"
             "Error loading resource malformed: resource not found!\n"
             "START: Starting resource fragile...\n"
             "START: Resource fragile started.\n"
             "START: Starting resource ping...\n"
             "START: Starting resource pong...\n"
             "pong\n"
             "START: Resource pong started.\n"
             "ping\n"
             "START: Resource ping started.\n"
             "2/4 Resources loaded, 2 failed\n",
         })
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;

    // The handler's error is printed with the script's chunk name and line, and the commands below
    // show the server still answering.
    EXPECT_TRUE(Type(server, "boom", "SCRIPT ERROR: [string \"/resources/fragile/server.lua\"]:1: handler failed\n"));
    EXPECT_TRUE(Type(server, "start failing",
                     "START: Resource failing failed to load!\nSTOP: Stopping resource failing...\n"
                     "STOP: Resource failing stopped.\nFailed to start resource failing\n"));
    // The resources that failed to load are found again, and fail again.
    EXPECT_TRUE(Type(server, "refresh",
                     "Scanning resources...\nFound new resource escape\nFound new resource malformed\n"
                     "Found new resource nofile\nLoading resources...\n"))
        << server.GetOutput();
    EXPECT_TRUE(server.IsRunning());
}

TEST(LuaResourceTest, ExampleResourcesRunTheirEventsCommandsAndExport)
{
    ServerProcess server;
    WriteExampleServer(server);
    // StartServer is not used, so no server.xml is written here and nothing waits for the load
    // count before the expectation below.
    ASSERT_TRUE(server.Start({"-allowadmin"}));
    EXPECT_TRUE(server.WaitForOutput("hello: hello 1.0 started\n"
                                     "START: Resource hello started.\n"
                                     "START: Starting resource stats...\n"
                                     "stats: a 90 second wait is 1 min 30 s\n"
                                     "START: Resource stats started.\n"
                                     "START: Starting resource freeroam...\n"
                                     "START: Resource freeroam started.\n"
                                     "START: Starting resource hellojs...\n"
                                     "hellojs: hellojs 1.0 started\n"
                                     "START: Resource hellojs started.\n"
                                     "START: Starting resource hellosq...\n"
                                     "hellosq: hellosq 1.0 started\n"
                                     "START: Resource hellosq started.\n"
                                     "START: Starting resource bilingual...\n"
                                     "bilingual (js): a first score of 3 gives 3\n"
                                     "START: Resource bilingual started.\n"
                                     "6/6 Resources loaded, 0 failed\n"
                                     "hello: the server is up; type uptime or stats at the console\n"
                                     "hellojs: the server is up; type uptimejs at the console\n"
                                     "hellosq: the server is up; type uptimesq at the console\n"))
        << server.GetOutput();
    // Only the prefix is matched, because the seconds part depends on timing.
    EXPECT_TRUE(Type(server, "uptime", "hello: up for 0 min "));
    EXPECT_TRUE(Type(server, "uptimejs", "hellojs: up for 0 min "));
    EXPECT_TRUE(Type(server, "uptimesq", "hellosq: up for 0 min "));
    EXPECT_TRUE(Type(server, "score ann 5", "bilingual (lua): ann now has 5 points\n"));
    // Points add up per name: 5, then 2 more, gives 7.
    EXPECT_TRUE(Type(server, "score ann 2", "bilingual (lua): ann now has 7 points\n"));
    EXPECT_TRUE(Type(server, "stats", "stats: 6 of 6 resources running\n"));
}

TEST(LuaResourceTest, FunctionOfARemovedResourceRunsWithoutIt)
{
    ServerProcess server;
    WriteLuaResource(server, "lender", R"(
exportFunction("shout", function() print("shout from " .. tostring(thisResource and thisResource.name)) end)
)");
    WriteLuaResource(server, "borrower", R"(
addCommandHandler("borrowed", findResourceByName("lender"):getExport("shout"))
)");
    StartServer(server, ResourcesToStart({"lender", "borrower"}));
    EXPECT_TRUE(Type(server, "borrowed", "shout from lender\n")) << server.GetOutput();

    // Deleting the folder on disk is what the refresh below notices when it removes the resource.
    std::filesystem::remove_all(server.GetDirectory() / "resources" / "lender");
    EXPECT_TRUE(Type(server, "refresh", "Removing resource lender\n")) << server.GetOutput();
    // The borrowed function still runs after its resource is removed, but thisResource is nil
    // inside it now.
    EXPECT_TRUE(Type(server, "borrowed", "shout from nil\n")) << server.GetOutput();
    EXPECT_TRUE(server.IsRunning());
}
