// The HTTP resource file server of the real binary, asked by a raw TCP client on
// loopback: the signature path, files below htdocs with their versions, ranges and
// conditional requests, refused paths, the client files resources publish (also
// while they restart), and the start and stop of the service.

#include "GameServer.h"
#include "LuaResources.h"
#include "ServerConfig.h"

#include "TestSupport/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// A connected TCP socket to 127.0.0.1:port; -1 when the connection was refused.
int ConnectLoopback(uint16_t port)
{
    // The five-second receive timeout applies to every recv on this socket, so a server that stops
    // answering ends Exchange's read loop instead of hanging the test.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // A refused connection closes the socket and yields -1, which DisabledServerOpensNoPort
    // expects when nothing listens.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One answer split at its first blank line: head keeps the CRLF after the last field, and body
// holds every byte after the blank line.
struct SReply
{
    std::string head; // status line and header fields
    std::string body;
    bool closed = false; // the server ended the connection

    // Compares only the start of the head, so "200 OK" matches any head beginning "HTTP/1.1 200
    // OK"; the empty head of a failed connection matches no status.
    bool HasStatus(std::string_view status) const { return head.starts_with("HTTP/1.1 " + std::string(status)); }
    // The value of the header field (exact name), or nullopt.
    std::optional<std::string> Field(const std::string& name) const
    {
        // The leading CRLF ties the search to the start of a line, so the name cannot match inside
        // another field's value or in the status line; the match is case-sensitive and needs
        // exactly one space after the colon.
        size_t start = head.find("\r\n" + name + ": ");
        if (start == std::string::npos)
            return std::nullopt;
        // The 4 covers the two bytes of CRLF and the two of ": "; with name ETag found at 15, the
        // value starts at 15 + 4 + 4 = 23.
        start += name.size() + 4;
        // The value's end is always found because the head keeps the CRLF of its last field.
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

// Sends the request and reads until the server closes the connection (or five
// seconds pass without data).
SReply Exchange(uint16_t port, const std::string& request)
{
    int fd = ConnectLoopback(port);
    // A failed connect records a failure but lets the test go on with an empty reply, whose status
    // checks then fail too.
    EXPECT_GE(fd, 0);
    SReply reply;
    if (fd < 0)
        return reply;
    // MSG_NOSIGNAL turns a write to a connection the server already closed into an error instead
    // of a SIGPIPE that would end the test binary.
    EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string received;
    char block[4096];
    ssize_t count;
    // Reads until recv returns 0 for an orderly close, or -1 for the timeout or an error;
    // Content-Length is not parsed, so the body is whatever arrived.
    while ((count = ::recv(fd, block, sizeof(block), 0)) > 0)
        received.append(block, static_cast<size_t>(count));
    // Only an orderly close sets closed; a timeout leaves it false, which is how the signature
    // test tells a closed connection from one kept open.
    reply.closed = count == 0;
    ::close(fd);
    size_t end = received.find("\r\n\r\n");
    // Without a blank line the whole reply is the head and the body stays empty; otherwise end + 2
    // keeps the last field's CRLF and end + 4 skips the blank line.
    reply.head = received.substr(0, end == std::string::npos ? received.size() : end + 2);
    reply.body = end == std::string::npos ? "" : received.substr(end + 4);
    return reply;
}

// A request the server answers and then closes (it keeps HTTP/1.1 connections open
// otherwise).
std::string Request(const std::string& method, const std::string& target, const std::string& fields = "")
{
    // Connection: close makes the server close after answering, so Exchange's read-to-close ends
    // at once instead of after the timeout; each entry in fields must end with its own CRLF.
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "Connection: close\r\n\r\n";
}

const std::string PAGE = "<p>resource page</p>";

class HttpServerTest : public testing::Test
{
protected:
    // Files are written before the server starts: a page and a resource script below htdocs, plus
    // a secret outside htdocs that htdocs/out.txt links to, so serving out.txt would leak it.
    void SetUp() override
    {
        ServerProcess& process = m_Server.Process();
        process.WriteFile("htdocs/page.html", PAGE);
        process.WriteFile("htdocs/resources/chat/0123abcd", "client script");
        process.WriteFile("server-secret.txt", "secret");
        std::filesystem::create_symlink(process.GetDirectory() / "server-secret.txt",
                                        process.GetDirectory() / "htdocs/out.txt");
        ASSERT_TRUE(m_Server.Start());
        // Waiting for the loaded line makes sure the server is listening before the first connect.
        ASSERT_TRUE(process.WaitForOutput("Resources loaded"));
    }

    GameServer m_Server;
};

} // namespace

// Both spellings and a query string reach the signature; the request lacks Connection: close, so
// closed being true shows the server ends this connection itself.
TEST_F(HttpServerTest, SignatureAnswersTrmpAndClosesTheConnection)
{
    for (const char* target : {"/SIG", "/sig?client=1"})
    {
        SCOPED_TRACE(target);
        SReply reply = Exchange(m_Server.GetPort(), std::string("GET ") + target + " HTTP/1.1\r\nHost: a\r\n\r\n");
        EXPECT_TRUE(reply.HasStatus("200 OK")) << reply.head;
        EXPECT_EQ(reply.Field("Content-Type"), "text/html");
        EXPECT_EQ(reply.body, "TRMP");
        EXPECT_TRUE(reply.closed);
    }
}

TEST_F(HttpServerTest, FilesCarryTheirTypeAndVersionAndAnswerConditionsAndRanges)
{
    uint16_t port = m_Server.GetPort();
    SReply page = Exchange(port, Request("GET", "/page.html"));
    ASSERT_TRUE(page.HasStatus("200 OK")) << page.head;
    EXPECT_EQ(page.Field("Content-Type"), "text/html");
    EXPECT_EQ(page.body, PAGE);
    // These validators from the full reply feed the conditional and HEAD requests below.
    std::optional<std::string> etag = page.Field("ETag");
    std::optional<std::string> modified = page.Field("Last-Modified");
    ASSERT_TRUE(etag && modified);

    SReply script = Exchange(port, Request("GET", "/resources/chat/0123abcd"));
    EXPECT_EQ(script.Field("Content-Type"), "application/octet-stream");
    EXPECT_EQ(script.body, "client script");

    // Either validator alone is enough for a 304 with an empty body.
    for (const std::string& condition : {"If-None-Match: " + *etag, "If-Modified-Since: " + *modified})
    {
        SCOPED_TRACE(condition);
        SReply unchanged = Exchange(port, Request("GET", "/page.html", condition + "\r\n"));
        EXPECT_TRUE(unchanged.HasStatus("304 Not Modified")) << unchanged.head;
        EXPECT_EQ(unchanged.body, "");
    }
    SReply changed = Exchange(port, Request("GET", "/page.html", "If-None-Match: \"other\"\r\n"));
    EXPECT_TRUE(changed.HasStatus("200 OK")) << changed.head;

    // The range is inclusive: bytes 3 to 10 of the 20-byte page are 8 bytes, "resource", and 20
    // follows the slash.
    SReply range = Exchange(port, Request("GET", "/page.html", "Range: bytes=3-10\r\n"));
    EXPECT_TRUE(range.HasStatus("206 Partial Content")) << range.head;
    EXPECT_EQ(range.Field("Content-Range"), "bytes 3-10/" + std::to_string(PAGE.size()));
    EXPECT_EQ(range.body, PAGE.substr(3, 8));
    // A start past the page's 20th byte cannot be satisfied.
    SReply beyond = Exchange(port, Request("GET", "/page.html", "Range: bytes=900-\r\n"));
    EXPECT_TRUE(beyond.HasStatus("416 Range Not Satisfiable")) << beyond.head;

    // HEAD reports the same length and ETag as GET but sends no body.
    SReply head = Exchange(port, Request("HEAD", "/page.html"));
    EXPECT_TRUE(head.HasStatus("200 OK")) << head.head;
    EXPECT_EQ(head.Field("Content-Length"), std::to_string(PAGE.size()));
    EXPECT_EQ(head.Field("ETag"), etag);
    EXPECT_EQ(head.body, "");
}

TEST_F(HttpServerTest, DirectoriesMissingFilesAndPathsOutOfTheRootAreRefused)
{
    // Directories, a missing file and a symlink leading out of htdocs give 404; traversal written
    // plainly, percent-encoded in either letter case, with an encoded slash or with an encoded
    // backslash gives 400.
    struct
    {
        const char* target;
        const char* status;
    } cases[] = {
        {"/resources", "404 Not Found"},
        {"/resources/chat/", "404 Not Found"},
        {"/missing.txt", "404 Not Found"},
        {"/out.txt", "404 Not Found"},
        {"/../server-secret.txt", "400 Bad Request"},
        {"/%2e%2e/server-secret.txt", "400 Bad Request"},
        {"/%2E%2E%2Fserver-secret.txt", "400 Bad Request"},
        {"/..%5cserver-secret.txt", "400 Bad Request"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.target);
        SReply reply = Exchange(m_Server.GetPort(), Request("GET", test.target));
        EXPECT_TRUE(reply.HasStatus(test.status)) << reply.head;
        // No refusal may carry the secret's content or name the chat folder, as a listing of the
        // resources folder would.
        EXPECT_EQ(reply.body.find("secret"), std::string::npos);
        EXPECT_EQ(reply.body.find("chat"), std::string::npos);
    }
    // POST on an existing file is refused with 405.
    SReply post = Exchange(m_Server.GetPort(), Request("POST", "/page.html"));
    EXPECT_TRUE(post.HasStatus("405 Method Not Allowed")) << post.head;
}

namespace
{

// The client file of the resource "files", published under the SHA-256 of its
// lower-cased name.
const std::string CLIENT_FILE = "Images/Logo.bin";
// The hash segment is also the single file name expected in htdocs/resources/files.
const std::string CLIENT_FILE_URL = "/resources/files/2077900898C077E1E48DFE32CB359118BEF17F734E6EB802317C10927734B240";

// Content of more than one copy block (1 MiB), every byte value in it; the seed
// makes versions that differ in every block.
std::string MakeClientFile(size_t size, unsigned seed)
{
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 7 + (i >> 10) + seed) & 0xFF);
    return content;
}

// Neither size is a whole number of 1 MiB blocks, so each copy ends in a partial block, and the
// two lengths differ.
const std::string FIRST_VERSION = MakeClientFile(3 * 1024 * 1024 + 17, 1);
const std::string SECOND_VERSION = MakeClientFile(2 * 1024 * 1024 + 5, 2);

class HttpClientFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ServerProcess& process = m_Server.Process();
        // meta.xml declares the file as a client file; the file starts out as the first version.
        process.WriteFile("resources/files/meta.xml",
                          "<meta><file src=\"" + CLIENT_FILE + "\" type=\"client\"/></meta>");
        process.WriteFile("resources/files/" + CLIENT_FILE, FIRST_VERSION);
        ASSERT_TRUE(m_Server.Start("<resources><resource src=\"files\"/></resources>"));
        ASSERT_TRUE(process.WaitForOutput("Resources loaded"));
    }

    GameServer m_Server;
};

} // namespace

TEST_F(HttpClientFilesTest, ClientFileDownloadsByteIdenticalAtItsNameHash)
{
    SReply reply = Exchange(m_Server.GetPort(), Request("GET", CLIENT_FILE_URL));
    ASSERT_TRUE(reply.HasStatus("200 OK")) << reply.head;
    EXPECT_EQ(reply.Field("Content-Length"), std::to_string(FIRST_VERSION.size()));
    // Compared with == so a failure prints only the size, not megabytes of content.
    EXPECT_TRUE(reply.body == FIRST_VERSION) << reply.body.size() << " bytes";
    // The name hash says nothing of the content, so clients must revalidate.
    EXPECT_EQ(reply.Field("Cache-Control"), "no-cache");

    // Only the published file is left in the resource's folder, no temporary one.
    std::vector<std::string> names;
    // Listing the published folder and expecting exactly one entry, named like the URL's last
    // segment, shows no temporary copy was left beside it.
    for (const auto& entry :
         std::filesystem::directory_iterator(m_Server.Process().GetDirectory() / "htdocs/resources/files"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{std::filesystem::path(CLIENT_FILE_URL).filename().string()});
}

TEST_F(HttpClientFilesTest, DownloadsDuringRestartsGetAWholeVersionOrNotFound)
{
    struct SOutcome
    {
        std::string head;
        size_t size;
    };
    // Written only by the downloader thread and read only after join, which orders those writes
    // before the reads.
    std::vector<SOutcome> broken;
    size_t whole = 0;
    // The downloader checks this after every download; the main thread clears it once the restarts
    // end.
    std::atomic<bool> restarting{true};
    std::thread downloader(
        [&]
        {
            // The do-while makes at least one download happen even if every restart finishes
            // first.
            do
            {
                SReply reply = Exchange(m_Server.GetPort(), Request("GET", CLIENT_FILE_URL));
                // A download counts as whole only when its body equals one version entirely; a 404
                // while the file is republished is allowed, and any other answer, such as a
                // truncated or mixed body, is broken.
                bool complete =
                    reply.HasStatus("200 OK") && (reply.body == FIRST_VERSION || reply.body == SECOND_VERSION);
                if (complete)
                    ++whole;
                else if (!reply.HasStatus("404 Not Found"))
                    broken.push_back({reply.head, reply.body.size()});
            } while (restarting);
        });

    // Each restart reads meta.xml again and publishes the file anew, alternately
    // in its other version.
    ServerProcess& process = m_Server.Process();
    bool restarted = true;
    // Stops after a restart whose confirmation line does not show, so the assertion after join can
    // report it.
    for (int restart = 0; restart < 20 && restarted; ++restart)
    {
        // Even restarts write the second version and odd ones the first; restart 19 is odd, so the
        // first version is published last.
        process.WriteFile("resources/files/" + CLIENT_FILE, restart % 2 == 0 ? SECOND_VERSION : FIRST_VERSION);
        restarted = Type(process, "restart files", "Restarted resource files\n");
    }
    // The thread is stopped and joined before any assertion can return, since destroying a
    // joinable std::thread ends the program.
    restarting = false;
    downloader.join();
    ASSERT_TRUE(restarted) << process.GetOutput();

    // gtest evaluates the streamed message only when the check fails, so front() is read only when
    // broken is not empty.
    EXPECT_TRUE(broken.empty()) << broken.size() << " broken downloads, the first " << broken.front().size
                                << " bytes after\n"
                                << broken.front().head;
    EXPECT_GT(whole, 0u);
    SReply last = Exchange(m_Server.GetPort(), Request("GET", CLIENT_FILE_URL));
    // After the last restart the published file is the first version again.
    EXPECT_TRUE(last.body == FIRST_VERSION) << last.head;
}

// The example's published name is not fixed here, so the folder is listed and must hold one file,
// which is fetched and compared with the example's marker.png in the source tree.
TEST(HttpExampleTest, ExampleServesItsClientFile)
{
    GameServer server;
    ASSERT_TRUE(server.StartExample());
    ASSERT_TRUE(server.Process().WaitForOutput("Resources loaded"));
    std::vector<std::filesystem::path> published;
    for (const auto& entry :
         std::filesystem::directory_iterator(server.Process().GetDirectory() / "htdocs/resources/freeroam"))
        published.push_back(entry.path());
    ASSERT_EQ(published.size(), 1u);
    SReply reply =
        Exchange(server.GetPort(), Request("GET", "/resources/freeroam/" + published[0].filename().string()));
    ASSERT_TRUE(reply.HasStatus("200 OK")) << reply.head;
    EXPECT_TRUE(reply.body == FileTest::ReadRealFile(FileTest::TreePath(
                                  "VORTAN_SOURCE_DIR", "examples/resources/freeroam/client/marker.png")));
}

// With the HTTP server turned off, nothing listens on the port GetPort reports, even once
// resources are loaded.
TEST(HttpServerStartTest, DisabledServerOpensNoPort)
{
    GameServer server;
    ASSERT_TRUE(server.Start("<httpserver>false</httpserver>"));
    ASSERT_TRUE(server.Process().WaitForOutput("Resources loaded"));
    EXPECT_EQ(ConnectLoopback(server.GetPort()), -1);
}

TEST(HttpServerStartTest, PortInUseFailsTheStart)
{
    // Binding loopback with port 0 lets the kernel choose a free port, getsockname reads it back,
    // and listen keeps it taken while the server starts.
    int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);
    ASSERT_EQ(::getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string port = std::to_string(ntohs(address.sin_port));

    ServerProcess server;
    // The server is told to use the taken port for HTTP.
    WriteServerConfig(server, "<httpport>" + port + "</httpport>");
    ASSERT_TRUE(server.Start({"-allowadmin"}));
    // The start fails with exit code 1 after naming the address and the reason, and the output
    // ends with the failure line and the keypress prompt.
    EXPECT_EQ(server.WaitForExit(), 1);
    std::string output = server.GetOutput();
    EXPECT_NE(output.find("The HTTP server cannot listen on 127.0.0.1:" + port + ": "), std::string::npos) << output;
    EXPECT_TRUE(output.ends_with("Failed to start the HTTP server!\nPress any key to continue ...\n")) << output;
    ::close(blocker);
}
