#include "Game/VehicleColours.h"

#include "Engine/Log.h"
#include "Engine/Stream.h"
#include "Engine/Text.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

using namespace Tessel3D;

namespace
{

// Lines are read the way fgets reads them into a 128-byte buffer: a longer line
// comes in pieces of 127 bytes, each counted as a line of its own.
constexpr size_t MAX_LINE = 127;

// The next line of the text with its line feed; empty at the end.
std::string_view NextLine(std::string_view& text)
{
    size_t length = std::min(text.size(), MAX_LINE);
    size_t lineFeed = text.substr(0, length).find('\n');
    if (lineFeed != std::string_view::npos)
        length = lineFeed + 1;
    std::string_view line = text.substr(0, length);
    text.remove_prefix(length);
    return line;
}

bool IsSkipped(std::string_view line)
{
    return line.empty() || line[0] == '#' || line[0] == '\r' || line[0] == '\n' || line[0] == '\0';
}

// Reads the numbers at the front of the line, separated by white space, until
// one does not read or numbers is full; returns how many it read.
size_t ReadNumbers(std::string_view line, std::span<int32_t> numbers)
{
    size_t count = 0;
    while (count < numbers.size())
    {
        std::optional<int32_t> number = TakeInt32(line);
        if (!number)
            break;
        numbers[count++] = *number;
    }
    return count;
}

// The line as logged: without its line ending.
std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace

void CVehicleColourTable::Load(Stream* pStream)
{
    std::string content = ReadToEnd(pStream);
    std::string_view rest = content;
    for (int lineNumber = 1; !rest.empty(); ++lineNumber)
    {
        std::string_view line = NextLine(rest);
        if (IsSkipped(line))
            continue;
        int32_t numbers[5] = {}; // the model, then two to four colours
        if (ReadNumbers(line, numbers) < 3)
        {
            std::string text(WithoutLineEnd(line));
            LogWarning("vehiclecolours.conf[%d] - bad syntax '%s'", lineNumber, text.c_str());
            continue;
        }
        SVehicleColourSet set;
        for (int i = 0; i < 4; ++i)
            set.m_Colours[i] = static_cast<uint32_t>(numbers[i + 1]) & 0xFF;
        m_Sets[numbers[0]].push_back(set);
    }
}

const std::vector<SVehicleColourSet>& CVehicleColourTable::GetSets(int32_t model) const
{
    static const std::vector<SVehicleColourSet> NONE;
    auto it = m_Sets.find(model);
    return it == m_Sets.end() ? NONE : it->second;
}
