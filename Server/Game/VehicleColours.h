#pragma once
// The per-game table of default vehicle colours: for each model, the colour
// combinations the game itself uses for it.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Tessel3D
{
class Stream;
}

struct SVehicleColourSet
{
    // False for sets read from a file: the colours are colour indices.
    bool m_bRGB = false;
    uint32_t m_Colours[4] = {};

    bool operator==(const SVehicleColourSet&) const = default;
};

class CVehicleColourTable
{
public:
    // Reads a table file: one "model colour1 colour2 [colour3 [colour4]]" line per
    // set; empty lines and lines starting with '#' are skipped and bad lines are
    // logged and skipped. Sets are appended to what the table already holds.
    void Load(Tessel3D::Stream* pStream);

    // The sets of a model in file order; empty when the table has none.
    const std::vector<SVehicleColourSet>& GetSets(int32_t model) const;

private:
    std::unordered_map<int32_t, std::vector<SVehicleColourSet>> m_Sets;
};
