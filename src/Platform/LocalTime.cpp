#include "Platform/LocalTime.h"

#include <ctime>

namespace Platform
{

std::string FormatLocalTime(const std::string& format)
{
    if (format.empty())
        return {};
    std::time_t now = std::time(nullptr);
    std::tm local;
    if (!::localtime_r(&now, &local))
        return {};
    // strftime returns 0 both for "too small" and for an empty result; a trailing
    // marker keeps a fitting result non-empty, so 0 always means "grow".
    const std::string marked = format + "|";
    std::string text(format.size() * 4 + 64, '\0');
    constexpr size_t MAX_TEXT = 1 << 20;
    for (;;)
    {
        size_t length = std::strftime(text.data(), text.size(), marked.c_str(), &local);
        if (length != 0)
        {
            text.resize(length - 1);
            return text;
        }
        if (text.size() >= MAX_TEXT)
            return {};
        text.resize(text.size() * 2);
    }
}

} // namespace Platform
