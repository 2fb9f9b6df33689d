#include "HttpReply.h"

#include "TestSupport/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{

const std::string SCRIPT = "outputChatBox('hi')";
// The published name of a client file: the hash of its name, not of its content.
const std::string SCRIPT_URL = "/resources/chat/706FF17A872243DC0AA594A8368F0990148A14ACF751F2446FFBE44D187CEE87";

HttpRequest MakeRequest(http::verb method, std::string_view target, http::field field = http::field::unknown,
                        std::string_view value = {})
{
    HttpRequest request(method, target, 11);
    if (field != http::field::unknown)
        request.set(field, value);
    return request;
}

// Everything the reply would send of its file.
std::string ReadReplyFile(SHttpReply& reply)
{
    std::string bytes(reply.fileLength, '\0');
    reply.file.seekg(static_cast<std::streamoff>(reply.fileOffset));
    reply.file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(reply.file.gcount()));
    return bytes;
}

// htdocs/ with one published client file.
class HttpReplyTest : public testing::Test
{
protected:
    HttpReplyTest() { m_Directory.Write("htdocs" + SCRIPT_URL, SCRIPT); }

    std::filesystem::path Root() const { return m_Directory.path / "htdocs"; }

    FileTest::TempDirectory m_Directory;
};

} // namespace

// A file keeps its URL when a restarted resource publishes new content under it,
// so no answer may be kept without asking again; the ETag makes asking cheap.
TEST_F(HttpReplyTest, EveryAnswerMustBeRevalidated)
{
    struct
    {
        const char* name;
        HttpRequest request;
        http::status status;
    } cases[] = {
        {"Whole", MakeRequest(http::verb::get, SCRIPT_URL), http::status::ok},
        {"Head", MakeRequest(http::verb::head, SCRIPT_URL), http::status::ok},
        {"Range", MakeRequest(http::verb::get, SCRIPT_URL, http::field::range, "bytes=0-3"),
         http::status::partial_content},
        {"NotModified", MakeRequest(http::verb::get, SCRIPT_URL, http::field::if_none_match, "*"),
         http::status::not_modified},
        {"Missing", MakeRequest(http::verb::get, "/resources/chat/0000"), http::status::not_found},
        {"Refused", MakeRequest(http::verb::get, "/../secret"), http::status::bad_request},
        {"Signature", MakeRequest(http::verb::get, "/sig"), http::status::ok},
        {"Post", MakeRequest(http::verb::post, SCRIPT_URL), http::status::method_not_allowed},
    };
    for (auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        SHttpReply reply = BuildHttpReply(test.request, Root());
        EXPECT_EQ(reply.head.result(), test.status);
        EXPECT_EQ(reply.head[http::field::cache_control], "no-cache");
    }
}

// The resource manager renames a new file over a published one, and a removed
// file may go while it is being sent: the answer reads on from the file it opened.
TEST_F(HttpReplyTest, AnswerKeepsTheFileItOpened)
{
    const std::filesystem::path file = Root() / SCRIPT_URL.substr(1);
    struct
    {
        const char* name;
        void (*change)(const std::filesystem::path& file);
    } cases[] = {
        {"Replaced",
         [](const std::filesystem::path& file)
         {
             std::ofstream(file.string() + ".new", std::ios::binary) << "print('a newer and longer version')";
             std::filesystem::rename(file.string() + ".new", file);
         }},
        {"Removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
    };
    for (auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Directory.Write("htdocs" + SCRIPT_URL, SCRIPT);
        SHttpReply reply = BuildHttpReply(MakeRequest(http::verb::get, SCRIPT_URL), Root());
        ASSERT_EQ(reply.head.result(), http::status::ok);
        test.change(file);
        EXPECT_EQ(reply.head[http::field::content_length], std::to_string(SCRIPT.size()));
        EXPECT_EQ(ReadReplyFile(reply), SCRIPT);
    }
}

// The version an answer promises (its length and ETag) belongs to the file it
// sends, though new files of other lengths are renamed over the name meanwhile.
TEST_F(HttpReplyTest, AnswerDescribesTheFileItSendsWhileTheNameIsReplaced)
{
    const std::filesystem::path file = Root() / SCRIPT_URL.substr(1);
    const std::string versions[] = {std::string(1000, 'a'), std::string(3000, 'b')};
    std::atomic<bool> replacing{true};
    std::thread publisher(
        [&]
        {
            for (size_t i = 0; replacing; ++i)
            {
                std::ofstream(file.string() + ".new", std::ios::binary) << versions[i % 2];
                std::filesystem::rename(file.string() + ".new", file);
            }
        });
    size_t mismatches = 0;
    for (int request = 0; request < 2000; ++request)
    {
        SHttpReply reply = BuildHttpReply(MakeRequest(http::verb::get, SCRIPT_URL), Root());
        if (reply.head.result() != http::status::ok)
            continue;
        std::string bytes = ReadReplyFile(reply);
        if (reply.head[http::field::content_length] != std::to_string(bytes.size()) ||
            (bytes != versions[0] && bytes != versions[1] && bytes != SCRIPT))
            ++mismatches;
    }
    replacing = false;
    publisher.join();
    EXPECT_EQ(mismatches, 0u);
}
