/*
 * Front end of engine logging. It formats printf-style messages with a length cap and passes each
 * message to an optional observer callback. The message then goes to the current Context, or to
 * stderr when there is none. The level functions are thin variadic wrappers over LogV.
 */
#include "Engine/Log.h"

#include "Engine/Context.h"
#include "Engine/Text.h"
#include "Platform/Console.h"

#include <mutex>
#include <string>

namespace Tessel3D
{

namespace
{

// One mutex guards the observer and its user pointer, so the two always change together.
std::mutex s_ObserverLock;
LogObserver s_Observer = nullptr;
void* s_pObserverUser = nullptr;

void NotifyObserver(int level, std::string_view line)
{
    // The lock is held during the callback, so an observer that logs or calls SetLogObserver would
    // deadlock on this non-recursive mutex.
    std::lock_guard lock(s_ObserverLock);
    if (s_Observer)
        s_Observer(s_pObserverUser, level, line);
}

} // namespace

std::string FormatLogMessage(const char* format, va_list args)
{
    // Capped at MAX_LOG_MESSAGE bytes, and one trailing newline is removed: "done\n" becomes
    // "done", but "done\n\n" keeps one newline.
    std::string message = FormatStringV(format, args, MAX_LOG_MESSAGE);
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    return message;
}

void LogMessage(int level, std::string_view message)
{
    // The observer is notified even when no context exists.
    NotifyObserver(level, message);
    if (Context* pContext = GetContext())
        pContext->Log(level, message);
    else
        Platform::WriteStderr(EscapeControlCharacters(message) + "\n");
}

void LogV(int level, const char* format, va_list args)
{
    LogMessage(level, FormatLogMessage(format, args));
}

void Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(level, format, args);
    va_end(args);
}

// Each wrapper repeats the va_list handling itself, because a variadic function cannot forward its
// "..." to another.
#define TESSEL_DEFINE_LOG_LEVEL(name, level)                                                                           \
    void name(const char* format, ...)                                                                                 \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        LogV(level, format, args);                                                                                     \
        va_end(args);                                                                                                  \
    }
TESSEL_DEFINE_LOG_LEVEL(LogInfo, LOG_INFO)
TESSEL_DEFINE_LOG_LEVEL(LogWarning, LOG_WARN)
TESSEL_DEFINE_LOG_LEVEL(LogError, LOG_ERROR)
TESSEL_DEFINE_LOG_LEVEL(LogCritical, LOG_CRITICAL)
#undef TESSEL_DEFINE_LOG_LEVEL

void SetLogObserver(LogObserver observer, void* pUser)
{
    // Passing a null observer turns notification off.
    std::lock_guard lock(s_ObserverLock);
    s_Observer = observer;
    s_pObserverUser = pUser;
}

} // namespace Tessel3D
