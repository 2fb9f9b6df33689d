#pragma once
// Logging through the process context: each line goes to the log file with a
// timestamp and a level tag, and to the console in the level's colour.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace Tessel3D
{

enum ELogLevel
{
    LOG_PLAIN = 0,
    LOG_VERBOSE = 1,
    LOG_DEBUG = 2,
    LOG_INFO = 3,
    LOG_WARN = 4,
    LOG_ERROR = 5,
    LOG_CRITICAL = 6,
};

// Formats (printf rules, at most 4095 bytes), drops one trailing line feed and writes
// the line; every place it is written shows the control characters left in it
// escaped ("\r", "\n", "\x1B", "\u009B"), so one message is always one line.
// Without a process context the line goes to standard error.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogV(int level, const char* format, va_list args);
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogCritical(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Longest message kept, in bytes (the formatter's 4096-byte buffer with its NUL).
constexpr size_t MAX_LOG_MESSAGE = 4095;
// The message as Log keeps it: formatted, cut to MAX_LOG_MESSAGE bytes, one
// trailing line feed dropped.
std::string FormatLogMessage(const char* format, va_list args);
// Writes a message made by FormatLogMessage (and perhaps added to) as Log does.
void LogMessage(int level, std::string_view message);

// Observer of every logged line (after formatting, before escaping), used by
// tests to watch the log. One observer at a time; pass nullptr to remove it.
using LogObserver = void (*)(void* pUser, int level, std::string_view line);
void SetLogObserver(LogObserver observer, void* pUser);

} // namespace Tessel3D
