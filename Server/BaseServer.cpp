#include "BaseServer.h"

#include "Commands/ConsoleCommands.h"
#include "Network/BanFunctions.h"

#include "Engine/Log.h"
#include "Multiplayer/NetworkEvents/NetworkEventFunctions.h"
#include "Multiplayer/Transport/ENetServer.h"
#include "Scripting/Events/EventType.h"

using namespace Tessel3D;

CBaseServer::CBaseServer(CFileSystem& fileSystem) : m_pResourceMgr(std::make_unique<CServerResourceMgr>(&fileSystem))
{
    m_Events = RegisterServerEvents(m_pResourceMgr->GetEvents());
    AddConsoleCommands(*this);
    m_pNetObjectMgr = std::make_unique<CNetObjectMgr>(m_pResourceMgr->GetHost(), true);
    m_pNetObjectMgr->SetClientTable(&m_Clients);
    m_pResourceMgr->SetNetObjectMgr(m_pNetObjectMgr.get());
    RegisterNetworkEventFunctions(*m_pNetObjectMgr);
    RegisterBanFunctions(m_BanList, m_pResourceMgr->GetHost().GetRoot().AddNamespace("server"));
    ReplaceTransport(std::make_unique<CENetServer>(this));
}

void CBaseServer::ApplyCommandLineOverrides()
{
    const SCommandLine& options = m_CommandLine;
    m_Settings.port = options.port.value_or(m_Settings.port);
    m_Settings.httpPort = options.httpPort.value_or(m_Settings.httpPort);
    m_Settings.rconPort = options.rconPort.value_or(m_Settings.rconPort);
    m_Settings.maxPlayers = options.maxPlayers.value_or(m_Settings.maxPlayers);
    m_Settings.bindIP = options.bindIP.value_or(m_Settings.bindIP);
    m_Settings.multithreaded = options.multithreaded.value_or(m_Settings.multithreaded);
}

bool CBaseServer::Start()
{
    LogInfo("Server is starting...");
    LogInfo(m_Settings.multithreaded ? "Multithreading: enabled" : "Multithreading: disabled");
    m_FrameTiming.Reset();
    if (!StartNetwork())
        return false;
    m_pResourceMgr->StartResources(m_ResourcesToStart);
    m_ResourcesToStart.clear();
    m_Events.m_pServerStart->Trigger();
    return true;
}

bool CBaseServer::Pulse()
{
    std::lock_guard lock(m_ServerLock);
    m_FrameTiming.Advance();
    const double frameDelta = m_FrameTiming.GetFrameDelta();
    m_pResourceMgr->Process(frameDelta);
    if (m_bStopRequested || m_StopEvent.IsSet())
        return false;
    ProcessNetwork();
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendDouble(frameDelta);
    m_Events.m_pProcess->Trigger(*pArguments);
    RefreshQuerySnapshot();
    return true;
}

void CBaseServer::ExecuteConsoleLine(std::string_view line)
{
    m_pResourceMgr->GetCommands().ExecuteCommand(line, GetConsoleClient(), true);
}

void CBaseServer::RequestStop()
{
    m_bStopRequested = true;
    m_StopEvent.Set();
}
