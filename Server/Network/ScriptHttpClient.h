#pragma once
// The part that gives scripts "httpGet" and drives their requests: every pulse,
// right after the resources' own processing and also in the pulse that notices a
// stop, the transfers advance and finished ones report to their scripts. It comes
// after the scripts in the order, so it stops before them: requests still in
// flight are deleted without a callback while the script engines still exist,
// and later calls of "httpGet" return false.

#include "ServerPart.h"

#include "Web/HttpClient.h"

#include <memory>

namespace Tessel3D
{
class Context;
class ReflectedNamespace;
} // namespace Tessel3D

class CScriptHttpClient : public CServerPart
{
public:
    // Registers "httpGet" in the namespace. The context's user agent goes with every
    // request (none without a context).
    CScriptHttpClient(const Tessel3D::Context* pContext, Tessel3D::ReflectedNamespace& scope);

    void Service(double frameDelta) override;
    void Stop() override;

    // Null once stopped.
    CHTTPMgr* GetManager() { return m_pManager.get(); }

private:
    std::unique_ptr<CHTTPMgr> m_pManager;
};
