#include "ByteRange.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace
{

// The decimal number that is the whole text; nullopt for anything else.
std::optional<uint64_t> ParseNumber(std::string_view text)
{
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

SByteRange ParseByteRange(std::string_view header, uint64_t size)
{
    constexpr std::string_view UNIT = "bytes=";
    const SByteRange whole{SByteRange::Whole};
    const SByteRange unsatisfiable{SByteRange::Unsatisfiable};
    if (!header.starts_with(UNIT) || header.find(',') != std::string_view::npos)
        return whole;
    std::string_view spec = header.substr(UNIT.size());
    size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return whole;
    std::string_view firstText = spec.substr(0, dash);
    std::string_view lastText = spec.substr(dash + 1);

    if (firstText.empty()) // "-n": the last n bytes
    {
        std::optional<uint64_t> suffix = ParseNumber(lastText);
        if (!suffix)
            return whole;
        if (*suffix == 0 || size == 0)
            return unsatisfiable;
        uint64_t length = std::min(*suffix, size);
        return {SByteRange::Partial, size - length, length};
    }
    std::optional<uint64_t> first = ParseNumber(firstText);
    std::optional<uint64_t> last = lastText.empty() ? std::optional<uint64_t>(UINT64_MAX) : ParseNumber(lastText);
    if (!first || !last || *last < *first)
        return whole;
    if (*first >= size)
        return unsatisfiable;
    uint64_t end = std::min(*last, size - 1);
    return {SByteRange::Partial, *first, end - *first + 1};
}
