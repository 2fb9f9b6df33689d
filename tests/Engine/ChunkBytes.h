/*
 * Builds binary chunk container images in memory for the loader tests. Small helpers append
 * little-endian integers and varint-prefixed strings. Node describes a chunk tree, and AppendBody
 * writes it recursively in either the version 6 layout or the later one; RootBytes puts the
 * top-level nodes under an unnamed root chunk. PlainContainer and CompressedContainer add the
 * container header, the latter zlib-compressing the root bytes. Load passes any byte image to
 * LoadDocument through a memory stream.
 */
#pragma once
// Builders for binary chunk containers, byte by byte, as the loader expects them.

#include "Engine/Chunk.h"
#include "Engine/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace ChunkBytes
{

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, std::string_view raw)
{
    out.insert(out.end(), raw.begin(), raw.end());
}
inline void Append(Bytes& out, const Bytes& raw)
{
    out.insert(out.end(), raw.begin(), raw.end());
}
inline void AppendU8(Bytes& out, uint8_t value)
{
    out.push_back(value);
}
inline void AppendU16(Bytes& out, uint16_t value)
{
    // Low byte first, so 0x1234 is written as 34 12.
    for (int i = 0; i < 2; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
inline void AppendU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
// Varint byte count, then the UTF-8 bytes.
inline void AppendString(Bytes& out, std::string_view text)
{
    uint32_t size = uint32_t(text.size());
    // Seven bits per byte, low bits first, with the high bit set while more bytes follow: 300
    // becomes AC 02. The do-while writes a single 0 byte for empty text.
    do
    {
        out.push_back(uint8_t((size & 0x7F) | (size > 0x7F ? 0x80 : 0)));
        size >>= 7;
    } while (size);
    Append(out, text);
}

// Payload of an element chunk: the text, then a map of string attributes.
inline Bytes ElementPayload(std::string_view text, const std::vector<std::pair<std::string, std::string>>& attributes)
{
    Bytes out;
    AppendString(out, text);
    AppendU8(out, uint8_t(attributes.size())); // varint of a small count
    for (const auto& [name, value] : attributes)
    {
        AppendU8(out, 2); // string value
        AppendString(out, name);
        AppendString(out, value);
    }
    return out;
}

struct Node
{
    // The type id is written before the body of each child; the root's id is written by RootBytes.
    uint32_t typeId;
    std::string name;
    Bytes payload;
    std::vector<Node> children;
    // Version 6 only: bytes after the name and after the payload that readers skip.
    Bytes extraHeader;
    Bytes extraBlock;
};

inline Node Element(std::string name, std::string_view text = {},
                    const std::vector<std::pair<std::string, std::string>>& attributes = {},
                    std::vector<Node> children = {})
{
    // An element node carries the element type id and a payload built from its text and string
    // attributes; the extras stay empty.
    return Node{
        Tessel3D::CHUNK_ELEMENT, std::move(name), ElementPayload(text, attributes), std::move(children), {}, {}};
}

// One chunk body (without its type id) in the layout of the version.
inline void AppendBody(Bytes& out, const Node& node, uint32_t version)
{
    if (version == 6)
    {
        // The header length counts the one-byte varint of the name, the name's bytes and the
        // extras, so it is right only for names under 128 bytes: "server" gives 1 + 6 = 7.
        AppendU16(out, uint16_t(1 + node.name.size() + node.extraHeader.size()));
        AppendString(out, node.name);
        Append(out, node.extraHeader);
        // The block length adds 4 for the payload length field that follows it.
        AppendU32(out, uint32_t(4 + node.payload.size() + node.extraBlock.size()));
        AppendU32(out, uint32_t(node.payload.size()));
        Append(out, node.payload);
        Append(out, node.extraBlock);
        // Version 6 counts children in 16 bits; other versions use 32 bits.
        AppendU16(out, uint16_t(node.children.size()));
    }
    else
    {
        AppendString(out, node.name);
        AppendU32(out, uint32_t(node.payload.size()));
        Append(out, node.payload);
        AppendU32(out, uint32_t(node.children.size()));
    }
    for (const Node& child : node.children)
    {
        // Each child is written as its type id followed by its body in the same layout.
        AppendU32(out, child.typeId);
        AppendBody(out, child, version);
    }
}

// The root type id and the root chunk whose children are the top-level chunks.
inline Bytes RootBytes(const std::vector<Node>& topLevel, uint32_t version)
{
    Bytes out;
    AppendU32(out, 0);
    // The root has id 0, an empty name and an empty payload.
    AppendBody(out, Node{0, "", {}, topLevel, {}, {}}, version);
    return out;
}

inline Bytes ContainerHeader(uint8_t mode, uint32_t version)
{
    // Three magic letters, then a mode byte (0xFF for plain, 'Z' for compressed), then the
    // version. Versions above 7 add one more 32-bit field, so the header is 8 or 12 bytes long.
    Bytes out{'H', 'B', 'F', mode};
    AppendU32(out, version);
    if (version > 7)
        AppendU32(out, 0xDEADBEEF);
    return out;
}

inline Bytes PlainContainer(const std::vector<Node>& topLevel, uint32_t version = 7)
{
    Bytes out = ContainerHeader(0xFF, version);
    Append(out, RootBytes(topLevel, version));
    return out;
}

inline Bytes CompressedContainer(const std::vector<Node>& topLevel, uint32_t version, uint32_t tag)
{
    const Bytes root = RootBytes(topLevel, version);
    // compressBound gives zlib's worst-case size; the buffer is then cut down to what compress
    // actually produced.
    Bytes compressed(compressBound(root.size()));
    uLongf compressedSize = compressed.size();
    compress(compressed.data(), &compressedSize, root.data(), root.size());
    compressed.resize(compressedSize);

    Bytes out = ContainerHeader('Z', version);
    // After the header come the uncompressed size, the compressed size and the tag, each 32 bits,
    // then the zlib data. In version 7 the two sizes start at offsets 8 and 12.
    AppendU32(out, uint32_t(root.size()));
    AppendU32(out, uint32_t(compressed.size()));
    AppendU32(out, tag);
    Append(out, compressed);
    return out;
}

inline std::unique_ptr<Tessel3D::CElementChunk> Load(const Bytes& bytes)
{
    Tessel3D::CMemoryStream stream(static_cast<const void*>(bytes.data()), bytes.size());
    // Returns the loaded top element, or null when the loader refuses the bytes.
    return Tessel3D::LoadDocument(&stream);
}

inline std::unique_ptr<Tessel3D::CElementChunk> Load(std::string_view text)
{
    return Load(Bytes(text.begin(), text.end()));
}

} // namespace ChunkBytes
