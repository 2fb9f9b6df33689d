// "httpGet" in Lua resources of the real server, against a loopback HTTP server
// run by the test: bodies arrive through the data callback, results and statuses
// through the completion callback, other schemes are refused, and requests in
// flight survive their resource's stop and die quietly with the server.

#include "LuaResources.h"

#include "TestSupport/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace
{

// Defines fetch(name, path or URL, body, consumed): starts a request and prints
// "<name> started <boolean>", then "<name>: result <r> status <s> body [<data>]".
// With consumed, the data callback returns it instead of nothing.
std::string FetchScript(const CLoopbackHttpServer& web)
{
    return "local BASE = '" + web.Url("") + R"('
function fetch(name, target, body, consumed)
    local received = ""
    local url = target:sub(1, 1) == "/" and BASE .. target or target
    local started = httpGet(url, body, function(block)
        received = received .. block
        return consumed
    end, function(result, status)
        print(name .. ": result " .. result .. " status " .. status .. " body [" .. received .. "]")
    end)
    print(name .. " started " .. tostring(started))
end
)";
}

} // namespace

TEST(ScriptHttpTest, RequestsReportTheirBodyResultAndStatusToTheScript)
{
    CLoopbackHttpServer web;
    ServerProcess server;
    WriteLuaResource(server, "fetcher", FetchScript(web) + R"(
fetch("get", "/hello", "")
fetch("post", "/echo", "name=\u{FC}")
fetch("missing", "/missing", "")
fetch("abort", "/hello", "", 0)
fetch("file", "file:///etc/passwd", "")
fetch("agent", "/agent", "")
)");
    StartServer(server, ResourcesToStart({"fetcher"}));
    for (const char* line : {
             "get started true\n",
             "get: result 0 status 200 body [hello world]\n",
             "post: result 0 status 200 body [POST name=\xC3\xBC]\n",
             "missing: result 0 status 404 body [not found]\n",
             // libcurl's write error: the callback took none of the block.
             "abort: result 23 status 200 body [hello world]\n",
             // libcurl's unsupported protocol: nothing was read.
             "file: result 1 status 0 body []\n",
             " VortanServer/" VORTAN_VERSION "]\n",
         })
        EXPECT_TRUE(server.WaitForOutput(line)) << line << server.GetOutput();
    EXPECT_TRUE(LinesContaining(server.GetOutput(), "agent: result 0 status 200 body [Tessel3D/").size() == 1)
        << server.GetOutput();
}

TEST(ScriptHttpTest, RequestsOutliveTheirResourceAndDieQuietlyWithTheServer)
{
    CLoopbackHttpServer released;
    CLoopbackHttpServer neverAnswered;
    ServerProcess server;
    WriteLuaResource(server, "holder", FetchScript(released) + "fetch('held', '/held', '')");
    WriteLuaResource(server, "keeper", FetchScript(neverAnswered) + R"(
fetch("kept", "/held", "")
addEventHandler("OnResourceStop", function(event, resource)
    if resource.name == "keeper" then fetch("at stop", "/hello", "") end
end)
)");
    StartServer(server, ResourcesToStart({"holder", "keeper"}));

    // The request keeps its callbacks, so the completion still reaches the stopped
    // resource's script.
    ASSERT_TRUE(Type(server, "stop holder", "Stopped resource holder\n")) << server.GetOutput();
    released.Release();
    EXPECT_TRUE(server.WaitForOutput("held: result 0 status 200 body [released]\n")) << server.GetOutput();

    // A request in flight at shutdown is deleted without a callback, and the
    // resources that stop after the client ask in vain.
    server.WriteInput("exit\n");
    EXPECT_EQ(server.WaitForExit(), 0) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("at stop started false\n")) << server.GetOutput();
    EXPECT_EQ(server.GetOutput().find("kept:"), std::string::npos) << server.GetOutput();
    EXPECT_EQ(server.GetErrors(), "");
}
