#pragma once
// Chunk documents: a tree of typed, named chunks with an optional payload each,
// loaded from the compact binary container or, failing that, imported from XML.
// Configuration readers only see element chunks (name, text, string attributes).

#include "Engine/Arguments.h"
#include "Engine/Stream.h"
#include "Engine/TesselReference.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D
{

// Type ids of the built-in chunk kinds.
enum EChunkType : uint32_t
{
    CHUNK_DATA = 1,
    CHUNK_IMAGE_DATA = 5,
    CHUNK_HISTORY = 21,
    CHUNK_TEXTURE = 72,
    CHUNK_ELEMENT = 93,
};

// Version given to chunks created in memory.
constexpr uint32_t CHUNK_DEFAULT_VERSION = 8;

class CChunk
{
public:
    explicit CChunk(uint32_t typeId) : m_TypeId(typeId) {}
    CChunk(const CChunk&) = delete;
    CChunk& operator=(const CChunk&) = delete;
    // Detaches from the parent, then deletes the children.
    virtual ~CChunk();

    // Receives a stream over exactly this chunk's payload. Reading only part of it
    // is fine: the caller repositions the outer stream after the payload.
    virtual bool ReadData(Stream* pStream) { return true; }
    virtual bool WriteData(Stream* pStream) { return true; }
    // Called right after the chunk and its children were read.
    virtual void OnLoaded() {}

    // Reads one chunk body (name, payload, children) in the layout of this chunk's
    // version. Children are created through the factory and take this chunk's version.
    bool Read(Stream* pStream);

    uint32_t GetTypeId() const { return m_TypeId; }
    uint32_t GetVersion() const { return m_Version; }
    void SetVersion(uint32_t version) { m_Version = version; }
    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    CChunk* GetParent() const { return m_pParent; }
    // Position in the parent's child list.
    uint64_t GetIndex() const { return m_Index; }
    size_t GetChildCount() const { return m_Children.size(); }
    CChunk* GetChild(size_t index) const { return index < m_Children.size() ? m_Children[index] : nullptr; }

    // Appends a child and takes ownership of it; it gets this chunk as parent and its index.
    CChunk* AddChild(std::unique_ptr<CChunk> pChild);
    // Removes the chunk from its parent's list; the caller becomes its owner.
    std::unique_ptr<CChunk> Detach();

private:
    bool ReadBody(Stream* pStream, unsigned depth);
    bool ReadPayload(Stream* pStream, uint64_t length);
    bool ReadChildren(Stream* pStream, uint32_t count, unsigned depth);
    void RemoveFromParent();
    void DeleteChildren();

    uint64_t m_Index = 0;
    uint32_t m_Version = CHUNK_DEFAULT_VERSION;
    uint32_t m_TypeId;
    CChunk* m_pParent = nullptr;
    std::string m_Name;
    std::vector<CChunk*> m_Children;
};

// Raw payload bytes kept as read; also the stand-in for unknown type ids.
class CDataChunk : public CChunk
{
public:
    explicit CDataChunk(uint32_t typeId = CHUNK_DATA) : CChunk(typeId) {}

    bool ReadData(Stream* pStream) override;

    const std::vector<uint8_t>& GetData() const { return m_Data; }

private:
    std::vector<uint8_t> m_Data;
};

// Raw payload bytes read as text (zero-terminated in memory).
class CHistoryChunk : public CChunk
{
public:
    CHistoryChunk() : CChunk(CHUNK_HISTORY) {}

    bool ReadData(Stream* pStream) override;

    const std::string& GetHistory() const { return m_History; }

private:
    std::string m_History;
};

// An element: text and a map of attributes (strings when imported from XML, any
// dynamic value in the binary form).
class CElementChunk : public CChunk
{
public:
    CElementChunk();

    bool ReadData(Stream* pStream) override;
    bool WriteData(Stream* pStream) override;

    const std::string& GetText() const;
    void SetText(std::string_view text);
    CArgumentMap* GetAttributes() const { return m_pAttributes.Get(); }

    // The first element child at or after start whose name matches, ignoring ASCII
    // case. Repeated elements are walked with start = previous index + 1.
    CElementChunk* FindChild(std::string_view name, uint64_t start = 0) const;
    // The attribute's text when it exists and holds a string (names match exactly).
    const std::string* GetAttribute(std::string_view name) const;

    // Readers over the text of FindChild(name). Missing children and empty texts
    // give the default.
    std::string GetChildText(std::string_view name, std::string_view defaultValue = {}) const;
    // Base-10, leading blanks and sign accepted, stops at the first non-digit.
    int32_t GetChildInteger(std::string_view name, int32_t defaultValue) const;
    // strtod rules.
    float GetChildFloat(std::string_view name, float defaultValue) const;
    // "true"/"1" and "false"/"0" exactly; anything else gives the default.
    bool GetChildBoolean(std::string_view name, bool defaultValue) const;

private:
    const std::string* FindChildText(std::string_view name) const;

    TRef<CArgumentString> m_pText;
    TRef<CArgumentMap> m_pAttributes;
};

// The temporary top of a loaded binary container; its first child is the document.
class CRootChunk : public CChunk
{
public:
    CRootChunk() : CChunk(0) {}

    // Reads a whole container (signature, version, optional compression, the root
    // chunk and its tree) from the stream's current position.
    bool ReadContainer(Stream* pStream);

    bool IsCompressed() const { return m_bCompressed; }
    // The 32-bit value stored in the compressed header (not interpreted).
    uint32_t GetCompressedTag() const { return m_CompressedTag; }

private:
    bool ReadCompressed(Stream* pStream);
    bool ReadRoot(Stream* pStream);

    bool m_bCompressed = false;
    uint32_t m_CompressedTag = 0;
};

// Loads a document: the binary container from the current position, else the whole
// stream as XML text. Returns the top element, or null when neither form yields one.
std::unique_ptr<CElementChunk> LoadDocument(Stream* pStream);

} // namespace Tessel3D
