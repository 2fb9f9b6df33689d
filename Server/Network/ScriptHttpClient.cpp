#include "Network/ScriptHttpClient.h"

#include "Network/HttpRequestScript.h"

#include "Engine/NativeState.h"
#include "Engine/Reflection.h"

using namespace Tessel3D;

namespace
{

// "httpGet"(URL, body, data callback, completion callback): true when the request
// started; false when the request table is full or the URL cannot be used at all.
// An empty body makes a GET, any other a POST of the body.
bool HttpGet(CNativeState& state, int, void* pUserData)
{
    std::string_view url, body;
    CFunction* pDataCallback;
    CFunction* pCompletionCallback;
    if (!state.GetString(0, url) || !state.GetString(1, body) || !state.GetFunction(2, pDataCallback) ||
        !state.GetFunction(3, pCompletionCallback))
        return false;
    CHTTPMgr* pManager = static_cast<CScriptHttpClient*>(pUserData)->GetManager();
    const bool bStarted =
        pManager &&
        pManager->Request(url, body, std::make_unique<CHTTPRequestScript>(pDataCallback, pCompletionCallback));
    state.m_RVal.AppendBoolean(bStarted);
    return true;
}

} // namespace

CScriptHttpClient::CScriptHttpClient(const Context* pContext, ReflectedNamespace& scope)
    : m_pManager(std::make_unique<CHTTPMgr>(pContext))
{
    scope.AddFunction("httpGet", "sscc", HttpGet, this);
}

void CScriptHttpClient::Service(double)
{
    if (m_pManager)
        m_pManager->Process();
}

void CScriptHttpClient::Stop()
{
    m_pManager.reset();
}
