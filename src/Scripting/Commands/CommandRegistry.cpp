/*
 * Keeps the server's named command handlers and runs console and script command lines through
 * them. ExecuteLine sends a line starting with '/' to ExecuteCommand, which splits the name off at
 * the first space or line end. Any other line goes to the "say" command. Dispatch looks up the
 * handler, checks MayRun and calls it; when nothing runs, the line goes to the unhandled handler
 * instead. Replies go to the current ICommandOutput, which PushOutput swaps out.
 */
#include "Scripting/Commands/CommandRegistry.h"
#include "Commands/CommandFunctions.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Engine/TextStream.h"

namespace Tessel3D
{

namespace
{

bool IsTooLong(std::string_view text)
{
    // The limit is exclusive: a text whose Utf16Length equals MAX_LINE_UNITS is rejected.
    return Utf16Length(text) >= CCommandRegistry::MAX_LINE_UNITS;
}

std::string_view WithoutLineEnds(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

void CLogCommandOutput::Write(int level, std::string_view text)
{
    Log(level, "%.*s", static_cast<int>(text.size()), text.data());
}

CCommandRegistry::CCommandRegistry(CScriptingHost& host)
{
    RegisterCommandFunctions(*this, host);
}

void CCommandRegistry::Insert(std::unique_ptr<CCommandHandler> pHandler, std::string_view name, CResource* pResource)
{
    pHandler->m_pRegistry = this;
    pHandler->m_pResource = pResource;
    pHandler->m_Key = HashName(name);
    pHandler->m_Name = name;
    // Handlers are shared from here on, so Dispatch and CallUnhandled hold their own reference
    // while a handler runs, even if the handler removes itself.
    std::shared_ptr<CCommandHandler> pShared = std::move(pHandler);
    m_Handlers.Add(name, pShared);
}

bool CCommandRegistry::AddCommandHandler(std::unique_ptr<CCommandHandler> pHandler, std::string_view name)
{
    // Built-in handlers never replace: a name taken by any handler, built-in or script, makes this
    // fail.
    if (m_Handlers.Find(name))
        return false;
    Insert(std::move(pHandler), name, nullptr);
    return true;
}

bool CCommandRegistry::AddScriptHandler(std::string_view name, CResource* pResource, CFunction* pFunction,
                                        bool bReplace)
{
    if (CCommandHandler* pExisting = m_Handlers.Find(name))
    {
        // Replacing needs bReplace and a handler owned by the same non-null resource, so a script
        // cannot replace a built-in (whose resource is null) or another resource's command.
        if (!bReplace || pExisting->GetResource() != pResource || !pResource)
            return false;
        m_Handlers.Remove(name);
    }
    Insert(std::make_unique<CScriptCommandHandler>(pFunction), name, pResource);
    return true;
}

bool CCommandRegistry::RemoveScriptHandler(std::string_view name, CResource* pResource)
{
    CCommandHandler* pExisting = m_Handlers.Find(name);
    if (!pExisting || !pResource || pExisting->GetResource() != pResource)
        return false;
    m_Handlers.Remove(name);
    return true;
}

void CCommandRegistry::RemoveResourceHandlers(CResource* pResource)
{
    if (!pResource)
        return;
    // Iterates a copy, since Remove changes the entries while the loop runs.
    const std::vector<std::shared_ptr<CCommandHandler>> handlers = m_Handlers.GetEntries();
    for (const std::shared_ptr<CCommandHandler>& pHandler : handlers)
    {
        if (pHandler->GetResource() == pResource)
            m_Handlers.Remove(pHandler->GetName());
    }
}

void CCommandRegistry::Clear()
{
    m_Handlers.Clear();
    m_pUnhandledHandler.reset();
}

void CCommandRegistry::SetUnhandledHandler(std::unique_ptr<CCommandHandler> pHandler)
{
    if (pHandler)
        pHandler->m_pRegistry = this;
    m_pUnhandledHandler = std::move(pHandler);
}

bool CCommandRegistry::Dispatch(std::string_view name, std::string_view parameters, CBaseObject* pClient,
                                bool bPrivileged)
{
    // Only the parameters are measured here; both callers have already checked the whole line.
    if (IsTooLong(parameters))
        return false;
    std::shared_ptr<CCommandHandler> pHandler = m_Handlers.Share(name);
    if (!pHandler || !MayRun(*pHandler, bPrivileged))
        return false;
    pHandler->Handle(name, WithoutLineEnds(parameters), pClient);
    return true;
}

void CCommandRegistry::CallUnhandled(std::string_view name, std::optional<std::string_view> parameters,
                                     CBaseObject* pClient, bool bPrivileged)
{
    std::shared_ptr<CCommandHandler> pHandler = m_pUnhandledHandler;
    if (!pHandler || !MayRun(*pHandler, bPrivileged))
        return;
    // A command without parameters reaches the handler as nullopt, which tells "cmd" apart from
    // "cmd ", whose parameters are empty.
    if (parameters)
        parameters = WithoutLineEnds(*parameters);
    pHandler->Handle(name, parameters, pClient);
}

bool CCommandRegistry::ExecuteCommand(std::string_view line, CBaseObject* pClient, bool bPrivileged)
{
    if (line.empty() || IsTooLong(line))
        return false;
    // Example: "start map\r\n" gives name "start" and parameters "map\r\n", whose line ends
    // Dispatch strips; "stopall" has no separator and so no parameters.
    size_t separator = line.find_first_of(" \r\n");
    std::string_view name = line.substr(0, separator);
    std::optional<std::string_view> parameters;
    if (separator != std::string_view::npos)
        parameters = line.substr(separator + 1);
    if (Dispatch(name, parameters.value_or(""), pClient, bPrivileged))
        return true;
    CallUnhandled(name, parameters, pClient, bPrivileged);
    return false;
}

bool CCommandRegistry::ExecuteLine(std::string_view text, bool bPrivileged)
{
    if (text.empty() || IsTooLong(text))
        return false;
    if (text.front() == '/')
        return ExecuteCommand(text.substr(1), nullptr, bPrivileged);
    // Text without a leading '/' is chat: the whole text becomes the parameters of "say".
    if (Dispatch("say", text, nullptr, bPrivileged))
        return true;
    CallUnhandled("say", text, nullptr, bPrivileged);
    return false;
}

void CCommandRegistry::ExecuteStream(Stream* pStream)
{
    CTextReader reader(pStream);
    std::string line;
    size_t lineUnits = 0;
    while (std::optional<char32_t> character = reader.ReadCharacter())
    {
        // A NUL ends the stream's commands, and carriage returns are dropped so CRLF and LF lines
        // both work.
        if (*character == U'\0')
            break;
        if (*character == U'\r')
            continue;
        if (*character == U'\n')
        {
            // A line that reached the limit is dropped, and every line from a stream runs
            // privileged.
            if (lineUnits < MAX_LINE_UNITS)
                ExecuteLine(line, true);
            line.clear();
            lineUnits = 0;
            continue;
        }
        // Lines longer than the limit are dropped whole, so the text past it is not kept.
        if (++lineUnits < MAX_LINE_UNITS)
            AppendUtf8(line, *character > 0xFFFF ? U'?' : *character);
    }
}

void CCommandRegistry::Reply(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    m_pOutput->Write(level, text);
}

void CCommandRegistry::PushOutput(ICommandOutput* pOutput)
{
    // RestoreOutput returns to the output saved by the latest PushOutput.
    m_pPreviousOutput = m_pOutput;
    m_pOutput = pOutput;
}

void CCommandRegistry::RestoreOutput()
{
    m_pOutput = m_pPreviousOutput;
}

} // namespace Tessel3D
