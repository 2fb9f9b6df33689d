/*
 * Keeps one shared error text behind a function-local static. Each set formats printf-style,
 * truncates to MAX_LAST_ERROR_UNITS UTF-16 units and replaces the previous text.
 */
#include "Engine/Reflection.h"
#include "Engine/Text.h"

namespace Tessel3D
{

namespace
{

std::string& LastErrorText()
{
    static std::string text;
    return text;
}

} // namespace

void SetLastErrorText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetLastErrorTextV(format, args);
    va_end(args);
}

void SetLastErrorTextV(const char* format, va_list args)
{
    LastErrorText() = TruncateUtf16(FormatStringV(format, args), MAX_LAST_ERROR_UNITS);
}

const std::string& GetLastErrorText()
{
    return LastErrorText();
}

} // namespace Tessel3D
