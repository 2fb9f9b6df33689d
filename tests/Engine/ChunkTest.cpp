/*
 * Tests the loading of binary chunk containers built with ChunkBytes. It covers accepted layouts
 * and versions, refusal of malformed or truncated input, attribute value kinds, nesting limits,
 * the chunk type factory, and child bookkeeping in parent chunks. Most tests build a byte image,
 * load it, and then either inspect the returned element tree or expect null. Tests that change the
 * factory registration restore it before asserting, so later tests see the usual types.
 */
#include "ChunkBytes.h"
#include "Engine/ChunkFactory.h"

#include <gtest/gtest.h>

using namespace Tessel3D;
using namespace ChunkBytes;

namespace
{

// One element with text, two string attributes and two "module" children, used as the expected
// document across all layouts.
Node ServerElement()
{
    return Element("server", "hello", {{"name", "My server"}, {"port", "22000"}},
                   {Element("module", "", {{"src", "a.dll"}}), Element("module", "", {{"src", "b.dll"}})});
}

void ExpectServerElement(const CElementChunk* pDocument)
{
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->GetName(), "server");
    EXPECT_EQ(pDocument->GetText(), "hello");
    EXPECT_EQ(pDocument->GetParent(), nullptr);
    ASSERT_NE(pDocument->GetAttribute("name"), nullptr);
    EXPECT_EQ(*pDocument->GetAttribute("name"), "My server");
    EXPECT_EQ(*pDocument->GetAttribute("port"), "22000");
    ASSERT_EQ(pDocument->GetChildCount(), 2u);
    // FindChild with index 1 picks the second child of that name.
    const CElementChunk* pSecond = pDocument->FindChild("module", 1);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetIndex(), 1u);
    EXPECT_EQ(pSecond->GetParent(), pDocument);
    EXPECT_EQ(*pSecond->GetAttribute("src"), "b.dll");
}

} // namespace

TEST(ChunkContainer, LoadsEveryAcceptedLayout)
{
    Node version6 = ServerElement();
    version6.extraHeader = {1, 2, 3};
    version6.extraBlock = {9, 9};
    // Extra bytes on the element and on its first child check that the loader skips them using the
    // version 6 length fields.
    version6.children[0].extraBlock = {7};

    const struct
    {
        const char* label;
        Bytes bytes;
        uint32_t version;
    } cases[] = {
        {"version 7", PlainContainer({ServerElement()}, 7), 7},
        {"version 8 with the extra header field", PlainContainer({ServerElement()}, 8), 8},
        {"version 6 with extra header and block bytes", PlainContainer({version6}, 6), 6},
        {"compressed", CompressedContainer({ServerElement()}, 7, 0x1234), 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto pDocument = Load(c.bytes);
        ExpectServerElement(pDocument.get());
        if (pDocument)
        {
            // Each loaded chunk records the container version it came from.
            EXPECT_EQ(pDocument->GetChild(0)->GetVersion(), c.version);
        }
    }
}

TEST(ChunkContainer, RootKeepsTheCompressedHeaderValue)
{
    const Bytes bytes = CompressedContainer({ServerElement()}, 8, 0xCAFEF00D);
    CMemoryStream stream(static_cast<const void*>(bytes.data()), bytes.size());
    CRootChunk root;
    ASSERT_TRUE(root.ReadContainer(&stream));
    EXPECT_TRUE(root.IsCompressed());
    EXPECT_EQ(root.GetCompressedTag(), 0xCAFEF00Du);
    EXPECT_EQ(root.GetChildCount(), 1u);
}

TEST(ChunkContainer, RefusesWhatIsNotADocument)
{
    Bytes version9 = PlainContainer({ServerElement()}, 8);
    // Byte 4 is the low byte of the version, right after the three letters and the mode byte at
    // index 3.
    version9[4] = 9;
    Bytes badMode = PlainContainer({ServerElement()});
    badMode[3] = 'X';

    Bytes hugeUncompressed = CompressedContainer({ServerElement()}, 7, 0);
    // In version 7 the header is 8 bytes, so bytes 8 to 11 are the uncompressed size, set here to
    // 0xFFFFFFFF. Byte 12 is the low byte of the compressed size, raised here to one more than the
    // data holds.
    hugeUncompressed[8] = hugeUncompressed[9] = hugeUncompressed[10] = hugeUncompressed[11] = 0xFF;
    Bytes compressedBeyondEnd = CompressedContainer({ServerElement()}, 7, 0);
    compressedBeyondEnd[12] += 1;

    Node hugePayload = Element("a");
    Bytes hugePayloadBytes = PlainContainer({hugePayload});
    // The payload length of the top-level chunk follows the root body and its name.
    const size_t payloadLengthAt = 4 + 4 + 4 + (1 + 4 + 4) + 4 + 2;
    for (size_t i = 0; i < 4; ++i)
        hugePayloadBytes[payloadLengthAt + i] = 0xFF;

    const struct
    {
        const char* label;
        Bytes bytes;
    } cases[] = {
        {"version 9", version9},
        {"unknown storage mode", badMode},
        {"first top-level chunk is not an element",
         PlainContainer({Node{CHUNK_DATA, "data", {1, 2}, {}, {}, {}}, Element("b")})},
        {"no top-level chunk", PlainContainer({})},
        {"uncompressed size beyond what deflate can produce", hugeUncompressed},
        {"compressed size beyond the stream", compressedBeyondEnd},
        {"payload length beyond the stream", hugePayloadBytes},
        {"empty", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Load(c.bytes), nullptr);
    }
}

TEST(ChunkContainer, TruncatedOrCorruptedInputNeverLoads)
{
    Node version6 = ServerElement();
    version6.extraHeader = {1};
    for (const Bytes& full : {PlainContainer({ServerElement()}, 8), PlainContainer({version6}, 6),
                              CompressedContainer({ServerElement()}, 7, 0)})
    {
        // Every proper prefix, from zero bytes upward, must fail to load.
        for (size_t length = 0; length < full.size(); ++length)
            EXPECT_EQ(Load(Bytes(full.begin(), full.begin() + length)), nullptr) << "length " << length;
        // Flipping any single byte may still give a document, but never a crash.
        for (size_t i = 0; i < full.size(); ++i)
        {
            Bytes corrupt = full;
            // Each byte is altered in turn; the load result is ignored because only a crash would
            // fail here.
            corrupt[i] ^= 0xA5;
            Load(corrupt);
        }
    }
}

TEST(ChunkContainer, BinaryAttributesMayHoldAnyValueKind)
{
    Node element = Element("e", "t");
    element.payload = {0x01, 't', 0x02};                                       // text "t", two attributes
    Append(element.payload, Bytes{4, 5, 'c', 'o', 'u', 'n', 't', 7, 0, 0, 0}); // integer 7
    Append(element.payload, Bytes{2, 4, 'n', 'a', 'm', 'e', 1, 'x'});          // string "x"
    auto pDocument = Load(PlainContainer({element}));
    ASSERT_NE(pDocument, nullptr);
    // The integer attribute is reachable through the attribute map with its own type, while
    // GetAttribute returns only string values.
    const CArgument* pCount = pDocument->GetAttributes()->Get("count");
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(pCount->GetType(), ARGUMENT_INTEGER);
    EXPECT_EQ(pDocument->GetAttribute("count"), nullptr); // not a string
    EXPECT_EQ(*pDocument->GetAttribute("name"), "x");

    // A value kind that cannot be read fails the document.
    element.payload = {0x00, 0x01, 7, 1, 'o'};
    // Here the payload holds empty text, a count of one and the value kind 7.
    EXPECT_EQ(Load(PlainContainer({element})), nullptr);
}

TEST(ChunkContainer, LimitsNestingDepth)
{
    // Wraps a leaf in the given number of "level" elements, each holding the previous node as its
    // only child.
    auto nested = [](int depth)
    {
        Node node = Element("leaf");
        for (int i = 0; i < depth; ++i)
            node = Element("level", "", {}, {node});
        return PlainContainer({node});
    };
    // 200 wrappers load and 300 are refused, so the depth limit lies between the two.
    EXPECT_NE(Load(nested(200)), nullptr);
    EXPECT_EQ(Load(nested(300)), nullptr);
}

TEST(ChunkContainer, AFailingChildFailsTheWholeDocument)
{
    Node badElement = Element("bad");
    badElement.payload = {0x05, 'a'}; // text claims 5 bytes, only 1 present
    // The bad element is the second child; its failure makes the whole load return null even
    // though its sibling was read correctly.
    EXPECT_EQ(Load(PlainContainer({Element("root", "", {}, {Element("ok"), badElement})})), nullptr);
}

namespace
{

// Reads one byte of its payload and ignores the rest.
class CPartialReader : public CChunk
{
public:
    static constexpr uint32_t TYPE = 150;
    CPartialReader() : CChunk(TYPE) {}
    // Reads only the first payload byte and leaves the rest unread.
    bool ReadData(Stream* pStream) override { return ReadValue(pStream, m_First); }
    uint8_t m_First = 0;
};

} // namespace

TEST(ChunkFactory, UnderReadingPayloadDoesNotDesyncSiblings)
{
    // Registration is global, so it is undone right after the load, before any ASSERT below could
    // end the test and leave it in place for other tests.
    RegisterChunkType(CPartialReader::TYPE, []() -> CChunk* { return new CPartialReader(); });
    // The payload is five bytes, of which ReadData consumes one. The child and the next sibling
    // come out right only if the loader moves past the four unread bytes.
    Node partial{CPartialReader::TYPE, "partial", {0x42, 1, 2, 3, 4}, {Element("inner")}, {}, {}};
    auto pDocument = Load(PlainContainer({Element("root", "", {}, {partial, Element("after", "text")})}));
    RegisterChunkType(CPartialReader::TYPE, nullptr);

    ASSERT_NE(pDocument, nullptr);
    ASSERT_EQ(pDocument->GetChildCount(), 2u);
    auto* pPartial = dynamic_cast<CPartialReader*>(pDocument->GetChild(0));
    ASSERT_NE(pPartial, nullptr);
    EXPECT_EQ(pPartial->m_First, 0x42);
    EXPECT_EQ(pPartial->GetChildCount(), 1u);
    EXPECT_EQ(pDocument->GetChildText("after"), "text");
}

TEST(ChunkFactory, UnknownIdsLoadAsDataChunksKeepingTheId)
{
    // Ids 42 and 5000 have no registered type, so both load as data chunks that keep their ids and
    // payloads; CHUNK_HISTORY loads as a history chunk.
    Node unknownSmall{42, "small", {1, 2, 3}, {}, {}, {}};
    Node unknownLarge{5000, "large", {}, {}, {}, {}};
    Node history{CHUNK_HISTORY, "history", {'l', 'o', 'g'}, {}, {}, {}};
    auto pDocument = Load(PlainContainer({Element("root", "", {}, {unknownSmall, unknownLarge, history})}));
    ASSERT_NE(pDocument, nullptr);

    auto* pSmall = dynamic_cast<CDataChunk*>(pDocument->GetChild(0));
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(pSmall->GetTypeId(), 42u);
    EXPECT_EQ(pSmall->GetData(), (Bytes{1, 2, 3}));
    auto* pLarge = dynamic_cast<CDataChunk*>(pDocument->GetChild(1));
    ASSERT_NE(pLarge, nullptr);
    EXPECT_EQ(pLarge->GetTypeId(), 5000u);
    EXPECT_TRUE(pLarge->GetData().empty());
    auto* pHistory = dynamic_cast<CHistoryChunk*>(pDocument->GetChild(2));
    ASSERT_NE(pHistory, nullptr);
    EXPECT_STREQ(pHistory->GetHistory().c_str(), "log");
    // Only element chunks are found by name.
    EXPECT_EQ(pDocument->FindChild("small"), nullptr);
}

TEST(ChunkFactory, RegisteringReplacesTheEarlierFunction)
{
    // Each registration replaces the earlier one for that id. Registering CHistoryChunk again
    // restores the usual type for later tests, and element creation is unaffected.
    RegisterChunkType(CHUNK_HISTORY, []() -> CChunk* { return new CPartialReader(); });
    EXPECT_NE(dynamic_cast<CPartialReader*>(CreateChunk(CHUNK_HISTORY).get()), nullptr);
    RegisterChunkType(CHUNK_HISTORY, []() -> CChunk* { return new CHistoryChunk(); });
    EXPECT_NE(dynamic_cast<CHistoryChunk*>(CreateChunk(CHUNK_HISTORY).get()), nullptr);
    EXPECT_NE(dynamic_cast<CElementChunk*>(CreateChunk(CHUNK_ELEMENT).get()), nullptr);
}

TEST(Chunk, DestroyingAChildDetachesItFromItsParent)
{
    CElementChunk parent;
    CChunk* pFirst = parent.AddChild(std::make_unique<CElementChunk>());
    CChunk* pSecond = parent.AddChild(std::make_unique<CElementChunk>());
    parent.AddChild(std::make_unique<CElementChunk>())->SetName("third");

    // Deleting a child removes it from its parent's list and renumbers the rest, so the former
    // second child becomes index 0.
    delete pFirst;
    ASSERT_EQ(parent.GetChildCount(), 2u);
    EXPECT_EQ(parent.GetChild(0), pSecond);
    EXPECT_EQ(pSecond->GetIndex(), 0u);
    EXPECT_EQ(parent.FindChild("third")->GetIndex(), 1u);

    // Detach hands ownership of the chunk to the caller and clears its parent.
    std::unique_ptr<CChunk> pDetached = pSecond->Detach();
    EXPECT_EQ(pDetached->GetParent(), nullptr);
    EXPECT_EQ(parent.GetChildCount(), 1u);
}

TEST(Chunk, ReadingReplacesChildrenAlreadyPresent)
{
    CElementChunk element;
    element.AddChild(std::make_unique<CElementChunk>())->SetName("old");

    Bytes body;
    // The body is written in the layout used for versions other than 6, without a leading type id.
    AppendBody(body, Element("e", "", {}, {Element("new")}), 8);
    CMemoryStream stream(static_cast<const void*>(body.data()), body.size());
    // Reading replaces the old child instead of appending to it: there is one child, named "new",
    // at index 0.
    ASSERT_TRUE(element.Read(&stream));
    ASSERT_EQ(element.GetChildCount(), 1u);
    EXPECT_EQ(element.GetChild(0)->GetName(), "new");
    EXPECT_EQ(element.GetChild(0)->GetIndex(), 0u);
}
