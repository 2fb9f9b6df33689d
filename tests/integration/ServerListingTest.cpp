// The server listing through the real binaries: the listing service (tools/
// vortan-listing) on a free loopback port and servers announcing themselves to it,
// with their players joining and leaving and scripts renaming them; and a server
// whose listing service is not there.

#include "GameServer.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <iterator>
#include <string>

namespace
{

// The listing service in a working directory of its own, listening on a port
// the system chose.
class ListingProcess
{
public:
    bool Start()
    {
        ServerProcessOptions options;
        options.program = "tools/vortan-listing";
        if (!m_Process.Start({"0"}, options) || !m_Process.WaitForOutput(LISTENING))
            return false;
        size_t start = m_Process.GetOutput().find(LISTENING) + LISTENING.size();
        if (!m_Process.WaitForOutputAfter(start, "\n"))
            return false;
        m_Port = static_cast<uint16_t>(std::stoi(m_Process.GetOutput().substr(start)));
        return m_Port != 0;
    }

    // The elements that make a server announce itself to this service.
    std::string ServerElements() const
    {
        return "<serverbrowser>true</serverbrowser><serverlistingurl>127.0.0.1:" + std::to_string(m_Port) +
               "</serverlistingurl>";
    }

    ServerProcess& Process() { return m_Process; }

    // The whole answer to a plain HTTP request for the path.
    std::string Fetch(const std::string& path) const
    {
        boost::asio::ip::tcp::iostream stream("127.0.0.1", std::to_string(m_Port));
        stream << "GET " << path << " HTTP/1.0\r\n\r\n" << std::flush;
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

private:
    static constexpr std::string_view LISTENING = "Listening on port ";
    ServerProcess m_Process;
    uint16_t m_Port = 0;
};

// Console commands that rename the server and change its game mode from Lua.
constexpr std::string_view RENAMING_SCRIPT = R"(
addCommandHandler("rename", function(command, parameters) server.name = parameters end)
addCommandHandler("mode", function(command, parameters) server.gameMode = parameters end)
)";

} // namespace

TEST(ServerListingTest, ServersAnnounceThemselvesTheirPlayersAndTheirNewNames)
{
    ListingProcess listing;
    ASSERT_TRUE(listing.Start()) << listing.Process().GetOutput();
    GameServer server;
    WriteLuaResource(server.Process(), "names", RENAMING_SCRIPT);
    ASSERT_TRUE(server.Start(listing.ServerElements() +
                             "<servername>Listed</servername><gamemode>Race</gamemode>"
                             "<maxplayers>8</maxplayers>" +
                             "<resources><resource src=\"names\"/></resources>"));
    const std::string port = std::to_string(server.GetPort());
    ServerProcess& service = listing.Process();

    EXPECT_TRUE(service.WaitForOutput("127.0.0.1 0 flags=13 game=\"rivo:one\" protocol=29 port=" + port +
                                      " maxplayers=8 players=[] name=\"Listed\" mode=\"Race\" minversion=1.0.0\n"))
        << service.GetOutput();
    EXPECT_TRUE(server.Process().WaitForOutput("Connected to the server listing\n"));
    // The service's answer, logged by the server.
    EXPECT_TRUE(server.Process().WaitForOutput("Listed as 127.0.0.1:" + port + "\n")) << server.Process().GetOutput();

    std::unique_ptr<VortanBot::CBotClient> pBot = server.Join("Ann");
    ASSERT_TRUE(pBot);
    EXPECT_TRUE(service.WaitForOutput("127.0.0.1 1 player=0 \"Ann\" \"rivo:one\"\n")) << service.GetOutput();
    pBot->SendQuit(6);
    EXPECT_TRUE(service.WaitForOutput("127.0.0.1 2 slot=0\n")) << service.GetOutput();

    server.Process().WriteInput("rename Night owls\nmode Derby\n");
    EXPECT_TRUE(service.WaitForOutput("127.0.0.1 4 name=\"Night owls\"\n")) << service.GetOutput();
    EXPECT_TRUE(service.WaitForOutput("127.0.0.1 3 mode=\"Derby\"\n")) << service.GetOutput();
    EXPECT_TRUE(service.WaitForFileText("htdocs/servers.json",
                                        "{\"address\":\"127.0.0.1\",\"port\":" + port +
                                            ",\"name\":\"Night owls\",\"mode\":\"Derby\",\"game\":\"rivo:one\","
                                            "\"password\":false,\"maxplayers\":8,\"minversion\":\"1.0.0\","
                                            "\"players\":[]}"))
        << service.ReadFile("htdocs/servers.json").value_or("<missing>");
    // The same list over plain HTTP on the service's port.
    std::string answer = listing.Fetch("/servers.json");
    EXPECT_TRUE(answer.starts_with("HTTP/1.0 200 OK\r\n")) << answer;
    EXPECT_NE(answer.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << answer;
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), service.ReadFile("htdocs/servers.json"));

    // A second server, with a password, joins the list; the first one leaves it.
    GameServer guarded;
    ASSERT_TRUE(guarded.Start(listing.ServerElements() + "<password>secret</password>"));
    EXPECT_TRUE(service.WaitForOutput("127.0.0.1 0 flags=15 game=\"rivo:one\" protocol=29 port=" +
                                      std::to_string(guarded.GetPort()) + " maxplayers=32 players=[] name=\"\""))
        << service.GetOutput();
    server.Process().WriteInput("exit\n");
    ASSERT_EQ(server.Process().WaitForExit(), 0);
    EXPECT_TRUE(service.WaitForFileText("htdocs/servers.json", "{\"servers\":[\n{\"address\":\"127.0.0.1\",\"port\":" +
                                                                   std::to_string(guarded.GetPort()) +
                                                                   ",\"name\":\"\","
                                                                   "\"mode\":\"\",\"game\":\"rivo:one\","
                                                                   "\"password\":true,"))
        << service.ReadFile("htdocs/servers.json").value_or("<missing>");
}

TEST(ServerListingTest, MissingServiceIsReportedAndTriedAgainAfterTheDelay)
{
    // A port nobody listens on: the listing service's, after it has gone.
    std::string elements;
    {
        ListingProcess gone;
        ASSERT_TRUE(gone.Start());
        elements = gone.ServerElements();
    }
    GameServer server;
    ASSERT_TRUE(server.Start(elements));
    ServerProcess& process = server.Process();
    ASSERT_TRUE(process.WaitForOutput("Failed to connect to the server listing\n")) << process.GetOutput();
    size_t failure = process.GetOutput().find("Failed to connect to the server listing\n");
    EXPECT_TRUE(process.WaitForOutputAfter(failure, "Connecting to the server listing...\n")) << process.GetOutput();
    EXPECT_EQ(LinesContaining(process.GetOutput(), "Connecting to the server listing...").size(), 2u);
}
