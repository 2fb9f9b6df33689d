#include "Commands/ConsoleCommands.h"

#include "BaseServer.h"

#include "Engine/Log.h"
#include "Scripting/Commands/ResourceCommands.h"
#include "Scripting/Documentation/DumpDocumentation.h"

using namespace Tessel3D;

namespace
{

class CServerCommandHandler : public CCommandHandler
{
public:
    explicit CServerCommandHandler(CBaseServer& server) : m_Server(server) {}

protected:
    CBaseServer& m_Server;
};

// Chats as the issuing client (the console for typed lines). Only clients chat, so
// without one (the start-up command file, the remote console, a line without a
// slash) nothing happens.
class CSayCommandHandler : public CServerCommandHandler
{
public:
    using CServerCommandHandler::CServerCommandHandler;

    void Handle(std::string_view, std::optional<std::string_view> parameters, CBaseObject* pClient) override
    {
        if (auto* pMachine = dynamic_cast<CNetMachine*>(pClient))
            m_Server.GetPlayerMessages().Chat(*pMachine, parameters.value_or(""));
    }
};

class CExitCommandHandler : public CServerCommandHandler
{
public:
    using CServerCommandHandler::CServerCommandHandler;

    void Handle(std::string_view, std::optional<std::string_view>, CBaseObject*) override { m_Server.RequestStop(); }
};

// Tells the console (or a line without an issuer) that the command does not
// exist; a player hears nothing.
class CUnhandledCommandHandler2 : public CServerCommandHandler
{
public:
    using CServerCommandHandler::CServerCommandHandler;

    void Handle(std::string_view name, std::optional<std::string_view>, CBaseObject* pClient) override
    {
        if (pClient && pClient != m_Server.GetNetwork().GetConsoleClient())
            return;
        GetRegistry()->Reply(LOG_ERROR, "%s", FormatNotRecognized(name).c_str());
    }
};

} // namespace

std::string FormatNotRecognized(std::string_view command)
{
    return "'" + std::string(command) +
           "' is not recognized as an internal or external command, operable program or batch file.";
}

void AddConsoleCommands(CBaseServer& server)
{
    CResourceMgr& manager = server.GetResourceMgr();
    CCommandRegistry& commands = manager.GetCommands();
    commands.AddCommandHandler(std::make_unique<CSayCommandHandler>(server), "say");
    commands.AddCommandHandler(std::make_unique<CExitCommandHandler>(server), "quit");
    commands.AddCommandHandler(std::make_unique<CExitCommandHandler>(server), "exit");
    AddResourceCommands(manager);
    commands.AddCommandHandler(std::make_unique<CDumpDocumentationCommandHandler>(manager), "dumpdoc");
    commands.SetUnhandledHandler(std::make_unique<CUnhandledCommandHandler2>(server));
}
