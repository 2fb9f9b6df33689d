/*
 * An element chunk holds a text string and a map of named attribute arguments, and serialises them
 * in that order: text first, then attributes. The lookup helpers search the child chunks for
 * element children by case-insensitive name. The typed getters build on FindChildText. They parse
 * the first matching child's text and fall back to the caller's default when that child is missing
 * or its text is empty.
 */
#include "Engine/Chunk.h"
#include "Engine/Text.h"

namespace Tessel3D
{

CElementChunk::CElementChunk()
    : CChunk(CHUNK_ELEMENT), m_pText(MakeRef<CArgumentString>()), m_pAttributes(MakeRef<CArgumentMap>())
{
}

bool CElementChunk::ReadData(Stream* pStream)
{
    // The short-circuit stops after a failed text read, so the attributes are read only from a
    // stream positioned just past valid text.
    return m_pText->Read(pStream) && m_pAttributes->Read(pStream);
}

bool CElementChunk::WriteData(Stream* pStream)
{
    return m_pText->Write(pStream) && m_pAttributes->Write(pStream);
}

const std::string& CElementChunk::GetText() const
{
    return m_pText->GetText();
}

void CElementChunk::SetText(std::string_view text)
{
    m_pText = MakeRef<CArgumentString>(text);
}

CElementChunk* CElementChunk::FindChild(std::string_view name, uint64_t start) const
{
    // Passing the index after a previous match as start lets a caller step through every child of
    // the same name.
    for (uint64_t i = start; i < GetChildCount(); ++i)
    {
        CChunk* pChild = GetChild(i);
        // Children of other chunk types are skipped even when their name matches.
        if (pChild->GetTypeId() == CHUNK_ELEMENT && EqualsIgnoreCase(pChild->GetName(), name))
            return static_cast<CElementChunk*>(pChild);
    }
    return nullptr;
}

const std::string* CElementChunk::GetAttribute(std::string_view name) const
{
    const CArgument* pValue = m_pAttributes->Get(name);
    // An attribute that exists but is not a string is reported as absent, the same as a missing
    // one.
    if (!pValue || !pValue->IsString())
        return nullptr;
    return &static_cast<const CArgumentString*>(pValue)->GetText();
}

const std::string* CElementChunk::FindChildText(std::string_view name) const
{
    const CElementChunk* pChild = FindChild(name);
    // An empty text counts as absent, so "<width></width>" makes the getters below return their
    // default.
    if (!pChild || pChild->GetText().empty())
        return nullptr;
    return &pChild->GetText();
}

std::string CElementChunk::GetChildText(std::string_view name, std::string_view defaultValue) const
{
    const std::string* pText = FindChildText(name);
    return std::string(pText ? std::string_view(*pText) : defaultValue);
}

int32_t CElementChunk::GetChildInteger(std::string_view name, int32_t defaultValue) const
{
    const std::string* pText = FindChildText(name);
    // Only the presence of text is checked here; whatever ParseInt32 makes of non-numeric text is
    // returned as is.
    return pText ? ParseInt32(*pText) : defaultValue;
}

float CElementChunk::GetChildFloat(std::string_view name, float defaultValue) const
{
    const std::string* pText = FindChildText(name);
    return pText ? static_cast<float>(ParseDouble(*pText)) : defaultValue;
}

bool CElementChunk::GetChildBoolean(std::string_view name, bool defaultValue) const
{
    const std::string* pText = FindChildText(name);
    // Text that ParseBoolean cannot read gives the default too, not false.
    return pText ? ParseBoolean(*pText).value_or(defaultValue) : defaultValue;
}

} // namespace Tessel3D
