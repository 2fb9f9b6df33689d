#pragma once
// The command handlers by name (case-insensitive, in registration order), the
// handler for lines whose command has none, and the output replies go to. Lines
// come from the console, the remote console, the start-up command file, players
// and scripts; built-in handlers run only for privileged sources.

#include "Scripting/Commands/CommandHandler.h"
#include "Scripting/Commands/CommandOutput.h"
#include "Scripting/NameMap.h"

#include <memory>
#include <string_view>

namespace Tessel3D
{

class CScriptingHost;
class Stream;

class CCommandRegistry
{
public:
    // Lines and parameters of this many UTF-16 code units or more are not handled.
    static constexpr size_t MAX_LINE_UNITS = 256;

    // Registers the command functions on the host's root namespace.
    explicit CCommandRegistry(CScriptingHost& host);
    CCommandRegistry(const CCommandRegistry&) = delete;
    CCommandRegistry& operator=(const CCommandRegistry&) = delete;

    // Adds a built-in handler under the name; false when the name is taken.
    bool AddCommandHandler(std::unique_ptr<CCommandHandler> pHandler, std::string_view name);
    // Adds a script handler of the resource. A taken name is replaced only with
    // bReplace and when the resource owns the existing handler.
    bool AddScriptHandler(std::string_view name, CResource* pResource, CFunction* pFunction, bool bReplace);
    // Destroys the handler of that name when the resource owns it.
    bool RemoveScriptHandler(std::string_view name, CResource* pResource);
    CCommandHandler* FindHandler(std::string_view name) const { return m_Handlers.Find(name); }
    // In registration order.
    const std::vector<std::shared_ptr<CCommandHandler>>& GetHandlers() const { return m_Handlers.GetEntries(); }
    // Destroys every handler owned by the resource.
    void RemoveResourceHandlers(CResource* pResource);
    // Destroys every handler, the unhandled-command handler included.
    void Clear();

    // Receives lines whose command has no handler.
    void SetUnhandledHandler(std::unique_ptr<CCommandHandler> pHandler);

    // Runs the handler of the name when the source may run it; true if it ran.
    bool Dispatch(std::string_view name, std::string_view parameters, CBaseObject* pClient, bool bPrivileged);
    // A line without its leading "/": the name up to the first space, carriage
    // return or line feed, the parameters after that one character. A name without
    // a handler goes to the unhandled-command handler (and counts as not handled).
    bool ExecuteCommand(std::string_view line, CBaseObject* pClient, bool bPrivileged);
    // "/name parameters" is a command; any other text is chat ("say").
    bool ExecuteLine(std::string_view text, bool bPrivileged);
    // Executes every complete line of a text stream as privileged.
    void ExecuteStream(Stream* pStream);

    // Writes a reply to the current output.
    void Reply(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The remote console's sink for the line it executes; RestoreOutput puts the
    // previous sink back.
    void PushOutput(ICommandOutput* pOutput);
    void RestoreOutput();

    // Whether script handlers receive the issuing client as a third argument.
    bool IsPassingClient() const { return m_bPassClient; }
    void SetPassClient(bool bPassClient) { m_bPassClient = bPassClient; }

private:
    bool MayRun(const CCommandHandler& handler, bool bPrivileged) const
    {
        return !handler.IsPrivilegedOnly() || bPrivileged;
    }
    void CallUnhandled(std::string_view name, std::optional<std::string_view> parameters, CBaseObject* pClient,
                       bool bPrivileged);
    void Insert(std::unique_ptr<CCommandHandler> pHandler, std::string_view name, CResource* pResource);

    // Shared so that a running handler stays alive when it removes itself.
    TNameMap<std::shared_ptr<CCommandHandler>> m_Handlers;
    std::shared_ptr<CCommandHandler> m_pUnhandledHandler;
    CLogCommandOutput m_LogOutput;
    ICommandOutput* m_pOutput = &m_LogOutput;
    ICommandOutput* m_pPreviousOutput = &m_LogOutput;
    bool m_bPassClient = false;
};

} // namespace Tessel3D
