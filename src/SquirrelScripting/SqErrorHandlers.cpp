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

void RuntimeError(void*, Squirrel::CThread&, const Sq::CHandle& error, std::span<const Sq::SStackInfo> levels)
{
    LogMessage(LOG_ERROR, "sqvm: " + Utf16ToUtf8(Sq::ToText(error)) + ".");
    LogMessage(LOG_ERROR, "Stack Dump:");
    for (size_t index = 0; index < levels.size() && index < MAX_DUMP_LEVELS; ++index)
    {
        const Sq::SStackInfo& level = levels[index];
        std::string function = level.m_Function.empty() ? "unknown_function" : Utf16ToUtf8(level.m_Function);
        std::string source = level.m_Source.empty() ? "unknown_source_file" : Utf16ToUtf8(level.m_Source);
        LogMessage(LOG_ERROR, "[" + std::to_string(index + 1) + "]: function [" + function + "()] " + source +
                                  " line [" + std::to_string(level.m_Line) + "]");
    }
    if (levels.size() > MAX_DUMP_LEVELS)
        LogMessage(LOG_ERROR, "[...]: " + std::to_string(levels.size() - MAX_DUMP_LEVELS) + " more levels");
}

} // namespace

void InstallHandlers(CSqScripting& engine, const Sq::MachineLink& pLink)
{
    Sq::SHandlers handlers;
    handlers.m_pPrint = Print;
    handlers.m_pError = Error;
    handlers.m_pCompilerError = CompilerError;
    handlers.m_pRuntimeError = RuntimeError;
    Sq::SetHandlers(pLink, handlers, &engine);
}

} // namespace Tessel3D
