// The scripts' HTTP client against a loopback server: answers and errors reach
// the request, only http and https are spoken, certificates are checked, the
// request table is bounded, the multi handle comes and goes with the requests,
// and requests in flight die with the manager without a callback.

#include "Web/HttpClient.h"
#include "Web/HttpClientLibrary.h"

#include "Engine/Context.h"
#include "TestSupport/LoopbackHttpServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace
{

// What a request saw; it outlives the request, which the manager deletes.
struct SOutcome
{
    std::string data;
    std::optional<int32_t> result;
    int32_t status = -1;
    bool deleted = false;
};

class CRecordingRequest final : public CHTTPRequest
{
public:
    // consume: the count OnData returns for a block of that size (default: all of it).
    explicit CRecordingRequest(std::shared_ptr<SOutcome> pOutcome, std::function<size_t(size_t)> consume = {})
        : m_pOutcome(std::move(pOutcome)), m_Consume(std::move(consume))
    {
    }
    ~CRecordingRequest() override { m_pOutcome->deleted = true; }

    size_t OnData(const uint8_t* pBytes, size_t size) override
    {
        m_pOutcome->data.append(reinterpret_cast<const char*>(pBytes), size);
        return m_Consume ? m_Consume(size) : size;
    }
    void OnComplete(int32_t result, int32_t status) override
    {
        m_pOutcome->result = result;
        m_pOutcome->status = status;
    }

private:
    std::shared_ptr<SOutcome> m_pOutcome;
    std::function<size_t(size_t)> m_Consume;
};

// Processes the manager, as the server's pulses do, until no request is in flight.
// False when that takes longer than a generous bound (a hang, not a speed check).
bool ProcessUntilIdle(CHTTPMgr& manager)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (manager.GetRequestCount() > 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        manager.Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class HttpClientTest : public testing::Test
{
protected:
    // Starts a request with a recording request and returns its outcome.
    std::shared_ptr<SOutcome> Start(const std::string& url, std::string_view body = {},
                                    std::function<size_t(size_t)> consume = {})
    {
        auto pOutcome = std::make_shared<SOutcome>();
        EXPECT_TRUE(m_Manager.Request(url, body, std::make_unique<CRecordingRequest>(pOutcome, std::move(consume))))
            << url;
        return pOutcome;
    }

    CHTTPClientLibrary m_Library;
    CLoopbackHttpServer m_Server;
    CHTTPMgr m_Manager{nullptr};
};

struct SExchangeCase
{
    const char* path;
    std::string_view body;
    int32_t status;
    std::string_view data;
};

using namespace std::string_view_literals;

const SExchangeCase EXCHANGE_CASES[] = {
    {"/hello", "", 200, "hello world"},
    {"/echo", "", 200, "GET "},
    // The whole body goes as it is: UTF-8 and a NUL byte included.
    {"/echo", "name=\xC3\xBC\0end"sv, 200, "POST name=\xC3\xBC\0end"sv},
    {"/missing", "", 404, "not found"},
    {"/redirect?/hello", "", 200, "hello world"},
};

} // namespace

TEST_F(HttpClientTest, AnswersOfAnyStatusCompleteWithResultZeroAndTheirBody)
{
    std::vector<std::shared_ptr<SOutcome>> outcomes;
    for (const SExchangeCase& test : EXCHANGE_CASES)
        outcomes.push_back(Start(m_Server.Url(test.path), test.body));
    ASSERT_TRUE(ProcessUntilIdle(m_Manager));
    for (size_t i = 0; i < std::size(EXCHANGE_CASES); ++i)
    {
        SCOPED_TRACE(EXCHANGE_CASES[i].path);
        EXPECT_EQ(outcomes[i]->result, CURLE_OK);
        EXPECT_EQ(outcomes[i]->status, EXCHANGE_CASES[i].status);
        EXPECT_EQ(outcomes[i]->data, EXCHANGE_CASES[i].data);
        EXPECT_TRUE(outcomes[i]->deleted);
    }
}

TEST_F(HttpClientTest, OtherSchemesBadUrlsAndEndlessRedirectsCompleteWithAnError)
{
    const struct
    {
        std::string url;
        int32_t result;
    } cases[] = {
        {"file:///etc/passwd", CURLE_UNSUPPORTED_PROTOCOL},
        {"ftp://127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/", CURLE_UNSUPPORTED_PROTOCOL},
        {m_Server.Url("/redirect?file:///etc/passwd"), CURLE_UNSUPPORTED_PROTOCOL},
        {m_Server.Url("/loop"), CURLE_TOO_MANY_REDIRECTS},
        {"http://", CURLE_URL_MALFORMAT},
    };
    std::vector<std::shared_ptr<SOutcome>> outcomes;
    for (const auto& test : cases)
        outcomes.push_back(Start(test.url));
    ASSERT_TRUE(ProcessUntilIdle(m_Manager));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(outcomes[i]->result, cases[i].result);
        EXPECT_EQ(outcomes[i]->data, "");
    }
}

TEST_F(HttpClientTest, AnUntrustedCertificateFailsTheTransfer)
{
    CLoopbackHttpServer tlsServer(CLoopbackHttpServer::EScheme::Https);
    std::shared_ptr<SOutcome> pOutcome = Start(tlsServer.Url("/hello"));
    ASSERT_TRUE(ProcessUntilIdle(m_Manager));
    EXPECT_EQ(pOutcome->result, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(pOutcome->data, "");
}

TEST_F(HttpClientTest, ConsumingLessThanTheBlockAbortsTheTransfer)
{
    // The pause count of libcurl included: it must abort too, not stall the transfer.
    for (size_t (*consume)(size_t) : {+[](size_t) -> size_t { return 0; }, +[](size_t size) { return size - 1; },
                                      +[](size_t) -> size_t { return CURL_WRITEFUNC_PAUSE; }})
    {
        std::shared_ptr<SOutcome> pOutcome = Start(m_Server.Url("/hello"), {}, consume);
        ASSERT_TRUE(ProcessUntilIdle(m_Manager));
        EXPECT_EQ(pOutcome->result, CURLE_WRITE_ERROR);
        EXPECT_EQ(pOutcome->data, "hello world");
    }
}

TEST_F(HttpClientTest, TheUserAgentIsTheContextsAndMissingWithoutOne)
{
    Tessel3D::Context context;
    context.AppendUserAgent("VortanTest/1.0 (loopback)");
    CHTTPMgr withContext(&context);
    auto pOutcome = std::make_shared<SOutcome>();
    ASSERT_TRUE(withContext.Request(m_Server.Url("/agent"), {}, std::make_unique<CRecordingRequest>(pOutcome)));
    std::shared_ptr<SOutcome> pWithout = Start(m_Server.Url("/agent"));
    ASSERT_TRUE(ProcessUntilIdle(withContext));
    ASSERT_TRUE(ProcessUntilIdle(m_Manager));
    EXPECT_EQ(pOutcome->data, "VortanTest/1.0 (loopback)");
    EXPECT_EQ(pWithout->data, "");
}

TEST_F(HttpClientTest, TheTableHoldsAThousandAndTwentyFourRequestsAndTheManagerDeletesThemSilently)
{
    std::vector<std::shared_ptr<SOutcome>> outcomes;
    for (size_t i = 0; i < CHTTPMgr::MAX_REQUESTS; ++i)
        outcomes.push_back(Start(m_Server.Url("/held")));
    EXPECT_EQ(m_Manager.GetRequestCount(), CHTTPMgr::MAX_REQUESTS);

    auto pRefused = std::make_shared<SOutcome>();
    EXPECT_FALSE(m_Manager.Request(m_Server.Url("/hello"), {}, std::make_unique<CRecordingRequest>(pRefused)));
    EXPECT_TRUE(pRefused->deleted);
    EXPECT_FALSE(pRefused->result);

    {
        CHTTPMgr manager(nullptr);
        auto pOutcome = std::make_shared<SOutcome>();
        ASSERT_TRUE(manager.Request(m_Server.Url("/held"), {}, std::make_unique<CRecordingRequest>(pOutcome)));
        // Far enough for the request to be on its way.
        for (int i = 0; i < 50; ++i)
        {
            manager.Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        outcomes.push_back(pOutcome);
    }
    EXPECT_TRUE(outcomes.back()->deleted);
    EXPECT_FALSE(outcomes.back()->result);
}

TEST_F(HttpClientTest, TheMultiHandleIsReleasedByTheFirstIdleProcessAndMadeAgain)
{
    EXPECT_FALSE(m_Manager.HasMultiHandle());
    for (int round = 0; round < 2; ++round)
    {
        std::shared_ptr<SOutcome> pOutcome = Start(m_Server.Url("/hello"));
        EXPECT_TRUE(m_Manager.HasMultiHandle());
        ASSERT_TRUE(ProcessUntilIdle(m_Manager));
        EXPECT_EQ(pOutcome->result, CURLE_OK);
        EXPECT_TRUE(m_Manager.HasMultiHandle());
        m_Manager.Process();
        EXPECT_FALSE(m_Manager.HasMultiHandle());
    }
}

TEST_F(HttpClientTest, CallbacksMayStartRequests)
{
    // A request started while libcurl delivers data (inside its perform) and one
    // started from a completion both run to their end.
    auto pFromData = std::make_shared<SOutcome>();
    auto pFromCompletion = std::make_shared<SOutcome>();
    class CChainingRequest final : public CHTTPRequest
    {
    public:
        CChainingRequest(CHTTPMgr& manager, std::string url, std::shared_ptr<SOutcome> pFromData,
                         std::shared_ptr<SOutcome> pFromCompletion)
            : m_Manager(manager), m_Url(std::move(url)), m_pFromData(std::move(pFromData)),
              m_pFromCompletion(std::move(pFromCompletion))
        {
        }
        size_t OnData(const uint8_t*, size_t size) override
        {
            EXPECT_TRUE(m_Manager.Request(m_Url, {}, std::make_unique<CRecordingRequest>(m_pFromData)));
            return size;
        }
        void OnComplete(int32_t, int32_t) override
        {
            EXPECT_TRUE(m_Manager.Request(m_Url, {}, std::make_unique<CRecordingRequest>(m_pFromCompletion)));
        }

    private:
        CHTTPMgr& m_Manager;
        std::string m_Url;
        std::shared_ptr<SOutcome> m_pFromData;
        std::shared_ptr<SOutcome> m_pFromCompletion;
    };
    const std::string url = m_Server.Url("/hello");
    ASSERT_TRUE(
        m_Manager.Request(url, {}, std::make_unique<CChainingRequest>(m_Manager, url, pFromData, pFromCompletion)));
    ASSERT_TRUE(ProcessUntilIdle(m_Manager));
    for (const auto& pOutcome : {pFromData, pFromCompletion})
    {
        EXPECT_EQ(pOutcome->result, CURLE_OK);
        EXPECT_EQ(pOutcome->data, "hello world");
    }
}
