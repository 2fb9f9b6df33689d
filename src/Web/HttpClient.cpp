#include "Web/HttpClient.h"

#include "Engine/Assert.h"
#include "Engine/Context.h"

#include <curl/curl.h>

#include <string>

namespace
{

// Only the web's own schemes: a script must not read the server's files through
// "file://" or reach other services through a redirect.
constexpr const char* ALLOWED_PROTOCOLS = "http,https";
constexpr long MAX_REDIRECTS = 10;
constexpr long CONNECT_TIMEOUT_SECONDS = 15;
// The whole transfer: a server that trickles its answer cannot hold a slot for ever.
constexpr long TRANSFER_TIMEOUT_SECONDS = 60;

// libcurl's write callback: hands the block to the request. Any count other than
// the block's size aborts the transfer; 0 is returned for them all, because
// libcurl reads one special count as "pause", which would stall the transfer.
size_t WriteBlock(char* pData, size_t size, size_t count, void* pUserData)
{
    const size_t total = size * count;
    try
    {
        const size_t consumed =
            static_cast<CHTTPRequest*>(pUserData)->OnData(reinterpret_cast<const uint8_t*>(pData), total);
        return consumed == total ? total : 0;
    }
    catch (...)
    {
        // An exception must not unwind through libcurl's C frames.
        return 0;
    }
}

} // namespace

CHTTPRequest::~CHTTPRequest()
{
    if (!curl_handle)
        return;
    curl_multi_remove_handle(m_pManager->m_pMulti, curl_handle);
    curl_easy_cleanup(curl_handle);
}

CHTTPMgr::CHTTPMgr(const Tessel3D::Context* pContext) : m_pContext(pContext) {}

CHTTPMgr::~CHTTPMgr()
{
    // The requests first: each takes its transfer off the multi handle.
    for (std::unique_ptr<CHTTPRequest>& pRequest : m_Slots)
        pRequest.reset();
    if (m_pMulti)
        curl_multi_cleanup(m_pMulti);
}

bool CHTTPMgr::Request(std::string_view url, std::string_view body, std::unique_ptr<CHTTPRequest> pRequest)
{
    size_t slot = 0;
    while (slot < MAX_REQUESTS && m_Slots[slot])
        ++slot;
    if (slot == MAX_REQUESTS || url.find('\0') != std::string_view::npos)
        return false;
    if (!m_pMulti && !(m_pMulti = curl_multi_init()))
        return false;
    CURL* pHandle = CreateTransfer(url, body, *pRequest);
    if (!pHandle)
        return false;
    pRequest->m_pManager = this;
    pRequest->m_Slot = slot;
    pRequest->curl_handle = pHandle;
    if (!AddTransfer(pHandle))
        return false; // the request's destructor frees the handle
    m_Slots[slot] = std::move(pRequest);
    ++m_RequestCount;
    return true;
}

void* CHTTPMgr::CreateTransfer(std::string_view url, std::string_view body, CHTTPRequest& request) const
{
    CURL* pHandle = curl_easy_init();
    if (!pHandle)
        return nullptr;
    CURLcode failure = CURLE_OK;
    auto set = [&](CURLoption option, auto value)
    {
        if (failure == CURLE_OK)
            failure = curl_easy_setopt(pHandle, option, value);
    };
    const std::string urlText(url);
    set(CURLOPT_URL, urlText.c_str());
    set(CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    set(CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_SECONDS);
    set(CURLOPT_TIMEOUT, TRANSFER_TIMEOUT_SECONDS);
    // Time-outs must not be signalled to a process with other threads.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_WRITEFUNCTION, WriteBlock);
    set(CURLOPT_WRITEDATA, &request);
    set(CURLOPT_PRIVATE, &request);
    if (m_pContext && !m_pContext->GetUserAgent().empty())
        set(CURLOPT_USERAGENT, m_pContext->GetUserAgent().c_str());
    if (!body.empty())
    {
        // The size first, so the copy takes every byte, NUL bytes included.
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        set(CURLOPT_COPYPOSTFIELDS, body.data());
    }
    if (failure == CURLE_OK)
        return pHandle;
    curl_easy_cleanup(pHandle);
    return nullptr;
}

bool CHTTPMgr::AddTransfer(void* pHandle)
{
    if (m_bPerforming)
    {
        m_AddedWhilePerforming.push_back(pHandle);
        return true;
    }
    return curl_multi_add_handle(m_pMulti, pHandle) == CURLM_OK;
}

void CHTTPMgr::Process()
{
    if (!m_pMulti)
        return;
    if (m_RequestCount == 0)
    {
        curl_multi_cleanup(m_pMulti);
        m_pMulti = nullptr;
        return;
    }
    int running = 0;
    m_bPerforming = true;
    curl_multi_perform(m_pMulti, &running);
    m_bPerforming = false;
    // Requests the callbacks made; one the multi handle refuses completes at once.
    std::vector<void*> added;
    added.swap(m_AddedWhilePerforming);
    for (void* pHandle : added)
    {
        if (curl_multi_add_handle(m_pMulti, pHandle) != CURLM_OK)
            Complete(pHandle, CURLE_FAILED_INIT);
    }

    int left = 0;
    while (CURLMsg* pMessage = curl_multi_info_read(m_pMulti, &left))
    {
        if (pMessage->msg == CURLMSG_DONE)
            Complete(pMessage->easy_handle, pMessage->data.result);
    }
}

void CHTTPMgr::Complete(void* curl_handle, int result)
{
    char* pPrivate = nullptr;
    curl_easy_getinfo(curl_handle, CURLINFO_PRIVATE, &pPrivate);
    auto* pHttpRequest = reinterpret_cast<CHTTPRequest*>(pPrivate);
    long status = 0;
    curl_easy_getinfo(curl_handle, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(m_pMulti, curl_handle);
    curl_easy_cleanup(curl_handle);
    TESSEL_ASSERT(pHttpRequest);
    if (!pHttpRequest)
        return;
    TESSEL_ASSERT(pHttpRequest->curl_handle == curl_handle);
    pHttpRequest->curl_handle = nullptr;
    pHttpRequest->OnComplete(result, static_cast<int32_t>(status));
    m_Slots[pHttpRequest->m_Slot].reset();
    --m_RequestCount;
}
