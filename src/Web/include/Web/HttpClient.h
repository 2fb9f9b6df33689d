#pragma once
// The scripts' HTTP client: requests run on libcurl's multi interface and are driven
// from the main thread, one Process call per server pulse, so every callback of a
// request runs on the main thread between other work. Only http and https are
// spoken (redirects included), TLS certificates and host names are verified against
// the system's store, redirects are limited and every transfer has a deadline.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Tessel3D
{
class Context;
}

class CHTTPMgr;

// One transfer. The manager owns it from Request until it completes, or until the
// manager goes.
class CHTTPRequest
{
public:
    CHTTPRequest() = default;
    CHTTPRequest(const CHTTPRequest&) = delete;
    CHTTPRequest& operator=(const CHTTPRequest&) = delete;
    // A transfer still running is taken off the manager and freed.
    virtual ~CHTTPRequest();

    // A block of the response body as it arrives. Returns the number of bytes
    // consumed; anything but size aborts the transfer, which then completes with
    // libcurl's write error.
    virtual size_t OnData(const uint8_t* pBytes, size_t size) = 0;
    // The transfer ended: libcurl's result code (0 for success) and the HTTP status
    // (0 when no answer came).
    virtual void OnComplete(int32_t result, int32_t status) = 0;

private:
    friend class CHTTPMgr;

    CHTTPMgr* m_pManager = nullptr;
    // The libcurl easy handle while the transfer runs, null once it finished.
    void* curl_handle = nullptr;
    size_t m_Slot = 0;
};

class CHTTPMgr
{
public:
    static constexpr size_t MAX_REQUESTS = 1024;

    // The context's user-agent text is sent with every request; without a context
    // no User-Agent field is sent.
    explicit CHTTPMgr(const Tessel3D::Context* pContext);
    CHTTPMgr(const CHTTPMgr&) = delete;
    CHTTPMgr& operator=(const CHTTPMgr&) = delete;
    // Requests still in flight are deleted without completing.
    ~CHTTPMgr();

    // Starts a transfer of the URL: a GET for an empty body, else a POST of the
    // body. False, and the request is deleted without any callback, when all
    // MAX_REQUESTS slots are in flight or the transfer cannot be set up (a URL with
    // a NUL byte, or libcurl refusing it). A URL that is malformed or names another
    // scheme than http or https completes with a non-zero result instead.
    bool Request(std::string_view url, std::string_view body, std::unique_ptr<CHTTPRequest> pRequest);
    // Performs the transfers' pending work once, without waiting, then completes
    // the finished ones. The first call that finds nothing in flight releases the
    // multi handle; the next request creates a new one.
    void Process();

    size_t GetRequestCount() const { return m_RequestCount; }
    bool HasMultiHandle() const { return m_pMulti != nullptr; }

private:
    friend class CHTTPRequest;

    // Sets up an easy handle for the request; null when libcurl refuses.
    void* CreateTransfer(std::string_view url, std::string_view body, CHTTPRequest& request) const;
    // Hands the handle to the multi handle, or keeps it for the end of the running
    // perform (libcurl refuses new handles from inside its callbacks). False when
    // the multi handle refuses it.
    bool AddTransfer(void* pHandle);
    void Complete(void* curl_handle, int result);

    const Tessel3D::Context* m_pContext;
    void* m_pMulti = nullptr;
    // A slot is occupied while it holds a request.
    std::array<std::unique_ptr<CHTTPRequest>, MAX_REQUESTS> m_Slots;
    size_t m_RequestCount = 0;
    bool m_bPerforming = false;
    std::vector<void*> m_AddedWhilePerforming;
};
