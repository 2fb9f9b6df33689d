#pragma once
// The table of named integer constants that every script environment defines as
// globals when it is created: key codes, colours, log levels, element types and
// the game's own enumerations read from an enum header at start-up.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D
{

class Stream;

struct SDefine
{
    std::string m_Name;
    bool m_bUnsigned;
    uint32_t m_Value; // the raw 32 bits; read as int32_t unless m_bUnsigned

    // The value as scripts see it: 0..4294967295 when unsigned, else signed 32-bit.
    int64_t GetValue() const { return m_bUnsigned ? int64_t(m_Value) : int64_t(int32_t(m_Value)); }
};

// Entries in registration order; names are not checked for duplicates.
class CDefineTable
{
public:
    void AddDefine(std::string_view name, int32_t value);
    void AddUnsignedDefine(std::string_view name, uint32_t value);

    size_t GetCount() const { return m_Defines.size(); }
    std::vector<SDefine>::const_iterator begin() const { return m_Defines.begin(); }
    std::vector<SDefine>::const_iterator end() const { return m_Defines.end(); }

private:
    std::vector<SDefine> m_Defines;
};

// One entry of a compact table of built-in constants.
struct SNamedValue
{
    const char* m_pName;
    int32_t m_Value;
};

// Appends each value as a signed define named prefix + name, in table order.
void AddDefines(CDefineTable& table, std::span<const SNamedValue> values, std::string_view prefix = {});

// Writes "Defines.xml" to a native path: root "Defines", one "Define" per entry in
// table order with "Name" and "Value", UTF-8. False when the file cannot be written.
bool WriteDefinesXml(const CDefineTable& table, const std::string& path);

// Reads a C header made only of enum declarations and appends one signed entry per
// enumerator. On the first error it logs "<fileName>(<line>): <message>" at ERROR
// and stops; entries appended before the error stay. True when the header parsed
// completely.
bool ParseEnumHeader(Stream* pStream, std::string_view fileName, CDefineTable& table);

// The engine's built-in constants; the layers above register their own (network
// constants with the network object manager, game constants with the game).
// Key states, SDL2 scan codes and key codes, and key modifiers (resource manager).
void AddKeyDefines(CDefineTable& table);
// SEEK_*, LOGTYPE_* and the unsigned COLOUR_* values (resource manager, after the keys).
void AddStandardDefines(CDefineTable& table);

} // namespace Tessel3D
