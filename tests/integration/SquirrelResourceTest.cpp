// Squirrel resources in the real binary: scripts reach the host's functions and
// defines, handlers, timers, commands and exports call back into Squirrel,
// constants and globals stay inside their resource, and errors are reported in
// the engine's formats while the server keeps running.

#include "LuaResources.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char* const GREETER = R"(
print("define " + KEYSTATE_DOWN + " " + COLOUR_WHITE + " " + typeof addCommandHandler);
addCommandHandler("sqgreet", function(command, parameters, client) {
    print("Hello " + parameters + " from " + command);
});
setTimeout(function(word) { print("timeout " + word) }, 100, "fired");
exportFunction("add", function(a, b) { return a + b });
const GREETING = "hi";
print("const " + GREETING);
)";

} // namespace

TEST(SquirrelResourceTest, HandlersTimersCommandsAndExportsCallBackIntoSquirrel)
{
    ServerProcess server;
    WriteSqResource(server, "greeter", GREETER);
    // A Lua resource uses the Squirrel export and gets its result.
    WriteLuaResource(server, "calculator",
                     R"(print("2 + 3 = " .. findResourceByName("greeter"):getExport("add")(2, 3)))",
                     R"(<dependency src="greeter"/>)");
    StartServer(server, ResourcesToStart({"calculator"}));
    EXPECT_TRUE(server.WaitForOutput("START: Starting resource greeter...\n"
                                     "define 1 4294967295 function\n"
                                     "const hi\n"
                                     "START: Resource greeter started.\n"
                                     "2 + 3 = 5\n"))
        << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("1/1 Resources loaded, 0 failed\n")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("timeout fired\n")) << server.GetOutput();
    EXPECT_TRUE(Type(server, "sqgreet the world", "Hello the world from sqgreet\n")) << server.GetOutput();
    EXPECT_TRUE(Type(server, "stop greeter", "Stopped resource greeter\n"));
    EXPECT_TRUE(Type(server, "sqgreet again", "'sqgreet' is not recognized"));
}

TEST(SquirrelResourceTest, ThreadsWaitWithoutBlockingAndReturnEarlyErrors)
{
    ServerProcess server;
    WriteSqResource(server, "threads", R"(
thread.create(function() {
    print("thread before");
    thread.wait(500);
    print("thread after");
});
print("main goes on");
print("create gave " + thread.create(function() { throw "early"; }));
)");
    StartServer(server, ResourcesToStart({"threads"}));
    EXPECT_TRUE(server.WaitForOutput("thread before\nmain goes on\ncreate gave early\n")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("1/1 Resources loaded, 0 failed\n")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("thread after\n")) << server.GetOutput();
}

TEST(SquirrelResourceTest, ConstantsAndGlobalsStayInTheirResource)
{
    ServerProcess server;
    WriteSqResource(server, "left", "const SECRET = 1; shared <- 2; print(\"left \" + SECRET + \" \" + shared);\n");
    WriteSqResource(server, "right",
                    "try { print(SECRET) } catch (e) { print(\"right: \" + e) }\n"
                    "try { print(shared) } catch (e) { print(\"right: \" + e) }\n");
    StartServer(server, ResourcesToStart({"left", "right"}));
    for (const char* line : {"left 1 2\n", "right: the index 'SECRET' does not exist\n",
                             "right: the index 'shared' does not exist\n", "2/2 Resources loaded, 0 failed\n"})
        EXPECT_TRUE(server.WaitForOutput(line)) << line << server.GetOutput();
}

TEST(SquirrelResourceTest, ErrorsAreReportedInTheEngineFormats)
{
    ServerProcess server;
    WriteSqResource(server, "broken", "local x = 1;\nlocal y = ;\n");
    WriteSqResource(server, "throws", "function fail() {\n\tthrow \"boom\";\n}\n\nfail();\n");
    WriteSqResource(server, "native", "try { exportFunction(1) } catch (e) { print(\"caught: \" + e) }\n");
    StartServer(server, ResourcesToStart({"broken", "throws", "native"}));
    EXPECT_TRUE(server.WaitForOutput("sqvm: '/resources/broken/server.nut' (Ln:2 Col:11) : expression expected.\n"))
        << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("sqvm: boom.\n"
                                     "Stack Dump:\n"
                                     "[1]: function [fail()] /resources/throws/server.nut line [2]\n"
                                     "[2]: function [main()] /resources/throws/server.nut line [5]\n"))
        << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("caught: ")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("1/3 Resources loaded, 2 failed\n")) << server.GetOutput();
}
