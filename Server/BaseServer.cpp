#include "BaseServer.h"

#include "Engine/Log.h"
#include "Engine/Text.h"

using namespace Tessel3D;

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
    return true;
}

bool CBaseServer::Pulse()
{
    std::lock_guard lock(m_ServerLock);
    m_FrameTiming.Advance();
    return !m_bStopRequested && !m_StopEvent.IsSet();
}

void CBaseServer::ExecuteConsoleLine(std::string_view line)
{
    if (line.empty() || Utf16Length(line) >= MAX_COMMAND_LINE)
        return;
    // The command name runs up to the first space, carriage return or line feed. A
    // name without a registered command gets the unknown-command report; no
    // commands are registered yet.
    std::string name(line.substr(0, line.find_first_of(" \r\n")));
    LogError("'%s' is not recognized as an internal or external command, operable program or batch file.",
             name.c_str());
}

void CBaseServer::RequestStop()
{
    m_bStopRequested = true;
    m_StopEvent.Set();
}
