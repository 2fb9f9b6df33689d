/*
 * Stores, reads and writes maps from text keys to dynamic values. The wire form is a varint entry
 * count, then for each entry its type byte, its key as a string, and the value's encoding; GetSize
 * sums the same parts. Lookups, Set and Remove pass their keys through CMapKey, which cleans
 * invalid UTF-8 only when it finds some.
 */
#include "Engine/Arguments.h"
#include "Engine/Text.h"
#include "Values/ArgumentReading.h"

namespace Tessel3D
{

namespace
{

// Keys are kept as valid UTF-8, as they are written; a key with invalid bytes is
// looked up, stored and removed under its cleaned form, so two such keys that clean
// to the same text are one key.
class CMapKey
{
public:
    // Valid keys are viewed in place without copying. Because m_Key then views the caller's text,
    // a CMapKey must not outlive that text.
    explicit CMapKey(std::string_view key) : m_Key(key)
    {
        if (!IsValidUtf8(key))
        {
            m_Cleaned = SanitizeUtf8(key);
            m_Key = m_Cleaned;
        }
    }
    // Copying is refused because m_Key may point into m_Cleaned, and a copy would then view the
    // other object's string.
    CMapKey(const CMapKey&) = delete;
    CMapKey& operator=(const CMapKey&) = delete;
    std::string_view Get() const { return m_Key; }

private:
    std::string_view m_Key;
    std::string m_Cleaned;
};

} // namespace

// A count that cannot be read reads as an empty map. On failure the map is left empty.
bool CArgumentMap::Read(Stream* pStream)
{
    Clear();
    CNestingGuard nesting;
    if (!nesting.Entered())
        return false;
    uint32_t count;
    if (!ReadVarUInt(pStream, count))
        return true;
    Entries entries;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t type;
        std::string key;
        // Each entry's type byte comes before its key, matching Write.
        if (!ReadValue(pStream, type) || !ReadString(pStream, key))
            return false;
        // The value is counted against a bounded read's limit before it is created.
        if (!CountValueRead())
            return false;
        TRef<CArgument> value = CreateForReading(type, GetContext());
        if (!value)
        {
            ReportReadFailure("CArgument::Create(%s) - Failed", GetArgumentTypeEnumName(type));
            return false;
        }
        if (!value->Read(pStream))
            return false;
        // When a key repeats in the input, the last value read for it wins.
        entries.insert_or_assign(std::move(key), std::move(value));
    }
    m_Entries = std::move(entries);
    return true;
}

bool CArgumentMap::GetSize(uint64_t& size) const
{
    // The varint of the entry count, then for each entry one type byte, the varint of the key
    // length, the key bytes and the value's size.
    uint64_t total = GetVarUIntSize(static_cast<uint32_t>(m_Entries.size()));
    for (const auto& [key, value] : m_Entries)
    {
        uint64_t valueSize;
        if (!value->GetSize(valueSize))
            return false;
        total += 1 + GetVarUIntSize(static_cast<uint32_t>(key.size())) + key.size() + valueSize;
    }
    size = total;
    return true;
}

bool CArgumentMap::Write(Stream* pStream) const
{
    if (m_Entries.size() > UINT32_MAX || !WriteVarUInt(pStream, static_cast<uint32_t>(m_Entries.size())))
        return false;
    for (const auto& [key, value] : m_Entries)
    {
        if (!WriteValue(pStream, value->GetType()) || !WriteString(pStream, key) || !value->Write(pStream))
            return false;
    }
    return true;
}

TRef<CArgument> CArgumentMap::Clone() const
{
    TRef<CArgument> copy = MakeCopy<CArgumentMap>();
    auto* pCopy = static_cast<CArgumentMap*>(copy.Get());
    for (const auto& [key, value] : m_Entries)
    {
        TRef<CArgument> valueCopy = value->Clone();
        // A value whose clone fails is kept as undefined, so the copy has the same keys as the
        // source.
        pCopy->m_Entries.emplace(key, valueCopy ? std::move(valueCopy) : MakeRef<CArgument>(ARGUMENT_UNDEFINED));
    }
    return copy;
}

void CArgumentMap::Set(std::string_view key, TRef<CArgument> value)
{
    // Setting a null value removes the key instead of storing null.
    if (!value)
    {
        Remove(key);
        return;
    }
    CMapKey mapKey(key);
    // Replacing a value keeps the existing key string; only a new key is stored, and it is stored
    // in its cleaned form.
    if (auto found = m_Entries.find(mapKey.Get()); found != m_Entries.end())
        found->second = std::move(value);
    else
        m_Entries.emplace(mapKey.Get(), std::move(value));
}

bool CArgumentMap::Remove(std::string_view key)
{
    auto found = m_Entries.find(CMapKey(key).Get());
    if (found == m_Entries.end())
        return false;
    m_Entries.erase(found);
    return true;
}

CArgument* CArgumentMap::Get(std::string_view key) const
{
    auto found = m_Entries.find(CMapKey(key).Get());
    return found == m_Entries.end() ? nullptr : found->second.Get();
}

} // namespace Tessel3D
