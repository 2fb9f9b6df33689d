/*
 * Assembles the server from its parts and runs them as one life cycle over the m_Parts list.
 * Configure and Start walk the list in order and stop at the first part that returns false. Pulse
 * holds the server lock, gives every part its service work and then, unless a stop was requested,
 * its pulse, all with the same frame delta. Stop walks the list backwards once, and the destructor
 * calls it too.
 */
#include "BaseServer.h"

#include "Commands/ConsoleCommands.h"
#include "Scripts/ServerFunctions.h"

#include "Engine/Log.h"

#include <algorithm>

using namespace Tessel3D;

// Members are built in declaration order with the scripts first, so later parts can take
// references into the scripts and the configuration; m_Parts sets a separate life-cycle order.
CBaseServer::CBaseServer(CFileSystem& fileSystem, const SCommandLine& commandLine, Context* pContext)
    : m_Scripts(fileSystem), m_Configuration(commandLine, m_Scripts, pContext),
      m_Network(m_Configuration.GetSettings(), m_Scripts.GetResourceMgr(), m_Scripts.GetEvents()),
      m_RemoteConsole(m_Configuration.GetSettings(), m_Scripts.GetResourceMgr().GetCommands()),
      m_Listing(m_Configuration.GetSettings(), m_Network, pContext), m_ResourceHttp(m_Configuration.GetSettings()),
      m_Admission(m_Network, m_Listing.GetNotifier(), m_Configuration.GetSettings(),
                  m_Configuration.GetConfigVariables(), m_Scripts.GetEvents(),
                  m_Scripts.GetResourceMgr().GetHost().GetRoot().AddNamespace("server")),
      m_PlayerMessages(m_Network, m_Scripts.GetResourceMgr(), m_Scripts.GetEvents()),
      m_HttpClient(pContext, m_Scripts.GetResourceMgr().GetHost().GetRoot()),
      m_Query(m_Network, m_Configuration.GetSettings(), m_Configuration.GetRules()),
      m_Parts{&m_Configuration, &m_Network,        &m_RemoteConsole, &m_Listing,    &m_ResourceHttp,
              &m_Admission,     &m_PlayerMessages, &m_Scripts,       &m_HttpClient, &m_Query}
{
    // The network is built before the listing, so it can only be handed the listing's notifier
    // here.
    m_Network.SetServerListing(&m_Listing.GetNotifier());
    AddConsoleCommands(*this);
    RegisterServerFunctions(*this, m_Scripts.GetResourceMgr().GetHost().GetRoot().AddNamespace("server"));
}

CBaseServer::~CBaseServer()
{
    Stop();
}

void CBaseServer::InsertPartBefore(const CServerPart& next, CServerPart& part)
{
    // When next is not in the list, find returns end and the part is appended last.
    m_Parts.insert(std::find(m_Parts.begin(), m_Parts.end(), &next), &part);
}

bool CBaseServer::Configure(const CElementChunk& root)
{
    return std::all_of(m_Parts.begin(), m_Parts.end(), [&root](CServerPart* pPart) { return pPart->Configure(root); });
}

bool CBaseServer::Start()
{
    LogInfo("Server is starting...");
    LogInfo(GetSettings().multithreaded ? "Multithreading: enabled" : "Multithreading: disabled");
    m_FrameTiming.Reset();
    return std::all_of(m_Parts.begin(), m_Parts.end(), [](CServerPart* pPart) { return pPart->Start(); });
}

bool CBaseServer::Pulse()
{
    std::lock_guard lock(m_ServerLock);
    m_FrameTiming.Advance();
    const double frameDelta = m_FrameTiming.GetFrameDelta();
    for (CServerPart* pPart : m_Parts)
        pPart->Service(frameDelta);
    // This is checked after the service step, so a stopping frame still services every part but
    // pulses none.
    if (m_bStopRequested || m_StopEvent.IsSet())
        return false;
    for (CServerPart* pPart : m_Parts)
        pPart->Pulse(frameDelta);
    return true;
}

void CBaseServer::Stop()
{
    if (std::exchange(m_bStopped, true))
        return;
    for (auto it = m_Parts.rbegin(); it != m_Parts.rend(); ++it)
        (*it)->Stop();
}

void CBaseServer::ExecuteConsoleLine(std::string_view line)
{
    GetResourceMgr().GetCommands().ExecuteCommand(line, m_Network.GetConsoleClient(), true);
}

void CBaseServer::RequestStop()
{
    m_bStopRequested = true;
    m_StopEvent.Set();
}
