/*
 * Turns a Range header into one byte span of a file of the given size. Header text it cannot read
 * gives Whole, ranges that miss the file give Unsatisfiable, and the end of a span is clipped to
 * the file.
 */
#include "ByteRange.h"

#include "Engine/Digits.h"

#include <algorithm>
#include <optional>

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
        std::optional<uint64_t> suffix = Tessel3D::ParseWholeNumber<uint64_t>(lastText);
        if (!suffix)
            return whole;
        if (*suffix == 0 || size == 0)
            return unsatisfiable;
        uint64_t length = std::min(*suffix, size);
        // For size 1000, "bytes=-300" gives first 700 and length 300; "bytes=-5000" is clipped to
        // the whole file, first 0 and length 1000.
        return {SByteRange::Partial, size - length, length};
    }
    std::optional<uint64_t> first = Tessel3D::ParseWholeNumber<uint64_t>(firstText);
    // An open end such as "bytes=500-" reads as UINT64_MAX and is clipped below; for size 1000 it
    // gives first 500 and length 500.
    std::optional<uint64_t> last =
        lastText.empty() ? std::optional<uint64_t>(UINT64_MAX) : Tessel3D::ParseWholeNumber<uint64_t>(lastText);
    if (!first || !last || *last < *first)
        return whole;
    if (*first >= size)
        return unsatisfiable;
    uint64_t end = std::min(*last, size - 1);
    // Both ends are inclusive, so "bytes=0-0" gives length 1.
    return {SByteRange::Partial, *first, end - *first + 1};
}
