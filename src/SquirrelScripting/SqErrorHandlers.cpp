// The machine's output and error handlers with their log formats: print at the
// information level, error output, compile errors and uncaught run-time errors
// with a stack dump at the error level. Each message is one log line.

#include "Engine/Log.h"
#include "Engine/Text.h"
#include "SqScripting.h"

#include <cstdio>
#include <string>

namespace Tessel3D
{

namespace
{

// Longest print or error text, in UTF-16 units.
constexpr size_t MAX_OUTPUT_UNITS = 4096;
// Levels a stack dump shows before its summary line.
constexpr size_t MAX_DUMP_LEVELS = 100;

// A script's print or error text as one log line: cut to 4096 units, one
// trailing line end removed.
void LogScriptOutput(int level, std::u16string_view text)
{
    text = text.substr(0, MAX_OUTPUT_UNITS);
    if (text.ends_with(u"\r\n"))
        text.remove_suffix(2);
    else if (text.ends_with(u'\n'))
        text.remove_suffix(1);
    LogMessage(level, Utf16ToUtf8(text));
}

void Print(void*, std::u16string_view text)
{
    LogScriptOutput(LOG_INFO, text);
}

void Error(void*, std::u16string_view text)
{
    LogScriptOutput(LOG_ERROR, text);
}

void CompilerError(void*, std::u16string_view source, int line, int column, std::string_view message)
{
    LogError("sqvm: '%s' (Ln:%d Col:%d) : %.*s.", Utf16ToUtf8(source).c_str(), line, column,
             static_cast<int>(message.size()), message.data());
}

// The thread's error handler: the error, then the levels from where it was
// raised outwards (level 0 is this handler).
Squirrel::ENativeResult RuntimeError(Squirrel::CNativeCall& call)
{
    Squirrel::CThread& thread = Sq::GetThread(call);
    LogMessage(LOG_ERROR, "sqvm: " + Utf16ToUtf8(Sq::ToText(Sq::GetArgument(call, 2))) + ".");
    LogMessage(LOG_ERROR, "Stack Dump:");
    Sq::SStackInfo level;
    uint32_t index = 1;
    for (; index <= MAX_DUMP_LEVELS && Sq::GetStackInfo(thread, index, level); ++index)
    {
        std::string function = level.m_Function.empty() ? "unknown_function" : Utf16ToUtf8(level.m_Function);
        std::string source = level.m_Source.empty() ? "unknown_source_file" : Utf16ToUtf8(level.m_Source);
        LogMessage(LOG_ERROR, "[" + std::to_string(index) + "]: function [" + function + "()] " + source + " line [" +
                                  std::to_string(level.m_Line) + "]");
    }
    uint32_t more = 0;
    while (Sq::GetStackInfo(thread, index + more, level))
        ++more;
    if (more)
        LogMessage(LOG_ERROR, "[...]: " + std::to_string(more) + " more levels");
    return Sq::ReturnNull(call);
}

} // namespace

void InstallHandlers(CSqScripting& engine, const Sq::MachineLink& pLink)
{
    Sq::SHandlers handlers;
    handlers.m_pPrint = Print;
    handlers.m_pError = Error;
    handlers.m_pCompilerError = CompilerError;
    Sq::SetHandlers(pLink, handlers, &engine);
    Sq::SetErrorHandler(Sq::GetMainThread(pLink), Sq::NewNativeClosure(pLink, RuntimeError, u"errorhandler"));
}

} // namespace Tessel3D
