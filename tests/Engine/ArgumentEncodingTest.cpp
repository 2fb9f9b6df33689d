/*
 * Tests the byte encoding of script arguments through two helpers: Encode writes to an unlimited
 * stream, and Decode reads back from a memory stream that must be used up. The cases cover exact
 * layouts, a round trip of each encodable kind, and logged failures that leave containers empty.
 * They also cover values that refuse to encode and network ids resolved through an
 * IArgumentContext. Finally they test the nesting and value-count limits of plain reads and of
 * ReadWithin, which reports its reason in a string instead of the log.
 */
#include "Engine/Arguments.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessel3D;
using Bytes = std::vector<uint8_t>;

namespace
{

Bytes Encode(const CArgument& value)
{
    CUnlimitedStream stream;
    // A failing write fails the test here, but Encode still returns whatever the stream holds.
    EXPECT_TRUE(value.Write(&stream));
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
}

// Reads the bytes into the value; true only when the read succeeds and uses them all.
bool Decode(CArgument& value, const Bytes& bytes)
{
    CMemoryStream stream(bytes.data(), bytes.size());
    // The position check catches a read that succeeds but leaves bytes behind.
    return value.Read(&stream) && stream.Tell() == bytes.size();
}

class CTestFunction : public CFunction
{
public:
    bool Call(CArgumentArray*, CReturnValue*) override { return true; }
};

// Resolves network ids against a small table, as the object manager does.
class CTestContext : public IArgumentContext
{
public:
    CBaseObject* FindObjectByNetworkId(int32_t networkId) override
    {
        // Linear search: an unknown id gives null, and an unknown object gives -1.
        for (auto& [id, pObject] : m_Objects)
        {
            if (id == networkId)
                return pObject;
        }
        return nullptr;
    }
    int32_t GetNetworkId(CBaseObject* pObject) override
    {
        for (auto& [id, pEntry] : m_Objects)
        {
            if (pEntry == pObject)
                return id;
        }
        return -1;
    }

    std::vector<std::pair<int32_t, CBaseObject*>> m_Objects;
};

} // namespace

TEST(ArgumentEncoding, ContainerLayouts)
{
    CArgumentArray empty;
    // An empty array is just its count byte, zero.
    EXPECT_EQ(Encode(empty), Bytes{0x00});

    CArgumentArray array;
    array.AppendBoolean(true);
    array.AppendInteger(7);
    EXPECT_EQ(Encode(array), (Bytes{0x02, 0x01, 0x01, 0x04, 0x07, 0x00, 0x00, 0x00}));

    CArgumentMap map;
    map.Set("a", MakeRef<CArgumentFloat>(1.5f));
    // The last four bytes are 1.5f as a little-endian IEEE 754 single, 0x3FC00000.
    EXPECT_EQ(Encode(map), (Bytes{0x01, 0x05, 0x01, 0x61, 0x00, 0x00, 0xC0, 0x3F}));

    Bytes payload(300, 0x5A);
    Bytes encoded = Encode(CArgumentBytes(payload.data(), payload.size()));
    ASSERT_EQ(encoded.size(), 302u);
    // The length 300 takes two bytes. 300 is 2 × 128 + 44, and 44 (0x2C) with the high bit set is
    // 0xAC, followed by 2, so the total is 2 + 300 = 302.
    EXPECT_EQ(encoded[0], 0xAC);
    EXPECT_EQ(encoded[1], 0x02);
    EXPECT_EQ(Bytes(encoded.begin() + 2, encoded.end()), payload);
}

TEST(ArgumentEncoding, FunctionCrossesAsItsTypeByteAndArrivesEmpty)
{
    auto function = MakeRef<CTestFunction>();
    CArgumentArray array;
    array.Append(MakeRef<CArgumentFunction>(function.Get()));
    // There are two references: the test's own and the one the argument holds.
    EXPECT_EQ(function->GetRefCount(), 2u);
    Bytes bytes = Encode(array);
    // Only the count and the type byte go out, so the read gives a function argument with no
    // function in it.
    EXPECT_EQ(bytes, (Bytes{0x01, ARGUMENT_FUNCTION}));

    CArgumentArray read;
    ASSERT_TRUE(Decode(read, bytes));
    ASSERT_EQ(read.GetCount(), 1u);
    EXPECT_TRUE(read.Get(0)->IsFunction());
    EXPECT_EQ(read.Get(0)->ToFunction(), nullptr);
}

// Every encodable kind: written inside an array, the bytes are what GetSize
// promised, and reading them back and writing again gives the same bytes.
TEST(ArgumentEncoding, EveryEncodableKindRoundTrips)
{
    Matrix4x4 matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = static_cast<float>(i) - 7.25f;
    auto nested = MakeRef<CArgumentArray>();
    nested->AppendString("inner");
    nested->AppendNull();
    auto map = MakeRef<CArgumentMap>();
    map->Set("\xC3\xA9t\xC3\xA9", nested->Clone());
    const uint8_t raw[] = {0, 1, 2, 255};

    struct Case
    {
        const char* name;
        TRef<CArgument> value;
        size_t payloadSize;
    };
    // The string is 11 UTF-8 bytes after one length byte. The nested array is 9 bytes: its count,
    // "inner" as type byte, length byte and 5 bytes, then the null's type byte. The map is its
    // count plus one entry of 16 bytes: the value's type byte, a key length byte, the 5 key bytes
    // and those 9.
    const Case cases[] = {
        {"nil", MakeRef<CArgument>(ARGUMENT_NIL), 0},
        {"undefined", MakeRef<CArgument>(ARGUMENT_UNDEFINED), 0},
        {"boolean", MakeRef<CArgumentBoolean>(true), 1},
        {"string", MakeRef<CArgumentString>("h\xC3\xA9llo \xF0\x9F\x98\x80"), 1 + 11},
        {"empty string", MakeRef<CArgumentString>(""), 1},
        {"integer", MakeRef<CArgumentInteger>(-123456), 4},
        {"float", MakeRef<CArgumentFloat>(-0.5f), 4},
        {"element", MakeRef<CArgumentNetObject>(77, nullptr), 4},
        {"vector2", MakeRef<CArgumentVector2D>(Vector2D{1.0f, -2.0f}), 8},
        {"vector3", MakeRef<CArgumentVector3D>(Vector3D{1.0f, 2.0f, 3.0f}), 12},
        {"matrix", MakeRef<CArgumentMatrix4x4>(matrix), 64},
        {"long integer", MakeRef<CArgumentLongInteger>(INT64_MIN + 3), 8},
        {"double", MakeRef<CArgumentDouble>(1e300), 8},
        {"array", nested, 1 + (1 + 1 + 5) + 1},
        {"map", map, 1 + (1 + 1 + 5 + 9)},
        {"function", MakeRef<CArgumentFunction>(), 0},
        {"bytes", MakeRef<CArgumentBytes>(raw, sizeof(raw)), 1 + 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CArgumentArray array;
        array.AppendClone(c.value.Get());
        uint64_t size = 0;
        ASSERT_TRUE(c.value->GetSize(size));
        EXPECT_EQ(size, c.payloadSize);
        // The array adds its count byte and the element's type byte around the payload, hence 2 +
        // payloadSize.
        Bytes bytes = Encode(array);
        ASSERT_EQ(bytes.size(), 2 + c.payloadSize);
        EXPECT_EQ(bytes[1], c.value->GetType());

        CArgumentArray read;
        ASSERT_TRUE(Decode(read, bytes));
        ASSERT_EQ(read.GetCount(), 1u);
        EXPECT_EQ(read.Get(0)->GetType(), c.value->GetType());
        // Writing what was read must reproduce the same bytes, so a round trip loses and reorders
        // nothing.
        EXPECT_EQ(Encode(read), bytes);
    }
}

TEST(ArgumentEncoding, UnreadableElementTypesLogAndFail)
{
    struct Case
    {
        Bytes bytes;
        const char* line;
    };
    // Each expected line names the failing type and the element's position within its container's
    // count. 22 names no type, the integer has one of its four bytes, and the string announces
    // five bytes but has one.
    const Case cases[] = {
        {{0x01, ARGUMENT_OBJECT}, "CArgument::Create(ARGUMENT_OBJECT) - Failed. (Argument 1 of 1)"},
        {{0x02, ARGUMENT_NIL, ARGUMENT_LUAREF}, "CArgument::Create(ARGUMENT_LUAREF) - Failed. (Argument 2 of 2)"},
        {{0x01, 22}, "CArgument::Create(unknown) - Failed. (Argument 1 of 1)"},
        {{0x02, ARGUMENT_BOOLEAN, 0x01, ARGUMENT_INTEGER, 0x07, 0x00},
         "CArgument::Create(ARGUMENT_INTEGER)->Read(pStream) - Failed. (Argument 2 of 2)"},
        {{0x01, ARGUMENT_STRING, 0x05, 'a'},
         "CArgument::Create(ARGUMENT_STRING)->Read(pStream) - Failed. (Argument 1 of 1)"},
        // Inside containers only the innermost failure is reported.
        {{0x01, ARGUMENT_ARRAY, 0x01, ARGUMENT_ARRAY, 0x01, 0xFF},
         "CArgument::Create(unknown) - Failed. (Argument 1 of 1)"},
        {{0x01, ARGUMENT_ARRAY, 0x02, ARGUMENT_NIL, ARGUMENT_INTEGER, 0x07},
         "CArgument::Create(ARGUMENT_INTEGER)->Read(pStream) - Failed. (Argument 2 of 2)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        CLogCapture log;
        CArgumentArray array;
        // The array holds a value beforehand, so the count check shows that a failed read clears
        // it.
        array.AppendInteger(1);
        EXPECT_FALSE(Decode(array, c.bytes));
        EXPECT_EQ(array.GetCount(), 0u);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    }

    CLogCapture log;
    CArgumentMap map;
    // A map failing on an entry logs without a position. The second read fails because the double
    // has one byte, and the map is left empty.
    EXPECT_FALSE(Decode(map, Bytes{0x01, ARGUMENT_TABLE, 0x01, 'k'}));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CArgument::Create(ARGUMENT_TABLE) - Failed"});
    EXPECT_FALSE(Decode(map, Bytes{0x01, ARGUMENT_DOUBLE, 0x01, 'k', 0x00}));
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST(ArgumentEncoding, MapWithoutCountReadsEmpty)
{
    CArgumentMap map;
    map.Set("old", MakeRef<CArgumentBoolean>(true));
    // No bytes at all is a good read of an empty map, and it drops the entry that was set before.
    EXPECT_TRUE(Decode(map, Bytes{}));
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST(ArgumentEncoding, ValuesThatCannotBeEncodedFailTheWrite)
{
    CArgumentArray array;
    for (size_t i = 0; i < CArgumentArray::MAX_ENCODED_COUNT; ++i)
        array.AppendBoolean(false);
    // 1 + 2 × 255 matches one count byte and two bytes per boolean, type and value, for the 255
    // elements. One more element makes the array unencodable.
    EXPECT_EQ(Encode(array).size(), 1 + 2 * 255u);
    array.AppendBoolean(false);
    uint64_t size;
    EXPECT_FALSE(array.GetSize(size));
    CUnlimitedStream stream;
    EXPECT_FALSE(array.Write(&stream));
    EXPECT_EQ(stream.GetSize(), 0u); // no count byte that disagrees with the elements

    auto object = MakeRef<CBaseObject>();
    CArgumentMap map;
    // An object argument created from a CBaseObject has no encoding, so it fails GetSize and Write
    // inside a map as well as inside an array.
    map.Set("instance", TRef<CArgument>::Adopt(object->CreateArgument()));
    EXPECT_FALSE(map.GetSize(size));
    EXPECT_FALSE(map.Write(&stream));
    array.Clear();
    array.AppendObject(object.Get());
    EXPECT_FALSE(array.Write(&stream));
}

TEST(ArgumentEncoding, ElementReferencesResolveThroughTheContainerContext)
{
    CTestContext context;
    auto element = MakeRef<CBaseObject>();
    context.m_Objects = {{5, element.Get()}};

    // Two values: a network object with id 5 in four little-endian bytes, and a map with one
    // network-object entry under key "e" with id 9, which the context does not know.
    const Bytes bytes = {0x02, ARGUMENT_NETOBJECT, 0x05, 0x00, 0x00, 0x00, ARGUMENT_MAP,
                         0x01, ARGUMENT_NETOBJECT, 0x01, 'e',  0x09, 0x00, 0x00,
                         0x00};
    CArgumentArray array;
    array.SetContext(&context);
    ASSERT_TRUE(Decode(array, bytes));
    auto* pFirst = static_cast<CArgumentNetObject*>(array.Get(0));
    EXPECT_EQ(pFirst->GetNetworkId(), 5);
    EXPECT_EQ(pFirst->ToObject(), element.Get());
    // The resolved reference holds the element, raising its count from 1 to 2. Clear below gives
    // it back.
    EXPECT_EQ(element->GetRefCount(), 2u);
    auto* pUnknown = static_cast<CArgumentMap*>(array.Get(1))->Get("e");
    ASSERT_NE(pUnknown, nullptr);
    EXPECT_EQ(pUnknown->GetContext(), &context);
    EXPECT_EQ(pUnknown->ToObject(), nullptr);

    // Writing sends the object's current id; an unresolved reference keeps its own.
    context.m_Objects = {{42, element.Get()}};
    Bytes written = Encode(array);
    // Bytes 2 to 5 are the first value's id, after the count and type bytes.
    EXPECT_EQ(Bytes(written.begin() + 2, written.begin() + 6), (Bytes{42, 0, 0, 0}));
    EXPECT_EQ(Bytes(written.end() - 4, written.end()), (Bytes{9, 0, 0, 0}));

    array.Clear();
    EXPECT_EQ(element->GetRefCount(), 1u);
}

TEST(ArgumentEncoding, DeeplyNestedContainersFailWithoutExhaustingTheStack)
{
    // An array holding a map holding an array ..., far deeper than any real value.
    Bytes bytes = {0x01};
    // Each level adds the container's type byte, the empty key a map entry needs when the parent
    // is a map, and a count of 1.
    for (int i = 0; i < 100000; ++i)
    {
        bool parentIsMap = i % 2 == 1;
        bytes.push_back(parentIsMap ? ARGUMENT_ARRAY : ARGUMENT_MAP);
        if (parentIsMap)
            bytes.push_back(0x00); // the entry's empty key
        bytes.push_back(0x01);
    }
    CLogCapture log;
    CArgumentArray array;
    EXPECT_FALSE(Decode(array, bytes));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CArgument - Containers nested deeper than 64 levels"});

    // Nesting within the limit still reads.
    Bytes shallow;
    for (int i = 0; i < 32; ++i)
        shallow.insert(shallow.end(), {0x01, ARGUMENT_ARRAY});
    // 32 nested arrays inside the argument list, closed by a zero count in the innermost, stay
    // under the 64-level limit.
    shallow.push_back(0x00);
    EXPECT_TRUE(Decode(array, shallow));
}

namespace
{

// Arguments "[[[...]]]": the argument list and depth - 1 arrays inside each other.
Bytes NestedArrays(int depth)
{
    Bytes bytes;
    // Example: depth 3 gives 01 ARRAY 01 ARRAY 00, which is the list plus two arrays, three
    // levels.
    for (int level = 1; level < depth; ++level)
        bytes.insert(bytes.end(), {0x01, ARGUMENT_ARRAY});
    bytes.push_back(0x00);
    return bytes;
}

} // namespace

TEST(ArgumentEncoding, BoundedReadStopsAtItsLimitsAndLeavesTheReasonInsteadOfLogging)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        CArgumentArray::SReadLimits limits;
        std::string failure; // empty when the read succeeds
    };
    // As the cases show, the limits give the nesting depth first and the value count second. An
    // array with two nils, or a map with two entries, counts three values, one over 2. A limit
    // above 64 is still capped at 64.
    const Case cases[] = {
        {"depth at the limit", NestedArrays(3), {3, 100}, ""},
        {"one level deeper", NestedArrays(4), {3, 100}, "CArgument - Containers nested deeper than 3 levels"},
        {"maps are levels too",
         {0x01, ARGUMENT_MAP, 0x01, ARGUMENT_ARRAY, 0x00, 0x00},
         {2, 100},
         "CArgument - Containers nested deeper than 2 levels"},
        {"never deeper than a plain read",
         NestedArrays(70),
         {1000, 1000},
         "CArgument - Containers nested deeper than 64 levels"},
        {"values at the limit", {0x03, ARGUMENT_NIL, ARGUMENT_NIL, ARGUMENT_NIL}, {1, 3}, ""},
        {"values inside containers count",
         {0x01, ARGUMENT_ARRAY, 0x02, ARGUMENT_NIL, ARGUMENT_NIL},
         {2, 2},
         "CArgument - More than 2 values"},
        {"map entries count",
         {0x01, ARGUMENT_MAP, 0x02, ARGUMENT_NIL, 0x00, ARGUMENT_NIL, 0x01, 'k'},
         {2, 2},
         "CArgument - More than 2 values"},
        {"unreadable type deep inside",
         {0x01, ARGUMENT_ARRAY, 0x01, ARGUMENT_ARRAY, 0x01, 0xFF},
         {8, 100},
         "CArgument::Create(unknown) - Failed. (Argument 1 of 1)"},
        {"no count", {}, {8, 100}, "CArgument - The data ends early"},
        {"missing values", {0x02, ARGUMENT_NIL}, {8, 100}, "CArgument - The data ends early"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        CArgumentArray array;
        array.AppendInteger(1);
        CMemoryStream stream(c.bytes.data(), c.bytes.size());
        // Starting from "stale" shows that ReadWithin always sets the reason, to empty on success.
        std::string failure = "stale";
        EXPECT_EQ(array.ReadWithin(&stream, c.limits, failure), c.failure.empty());
        EXPECT_EQ(failure, c.failure);
        // A failed read leaves the array empty; a good one holds the top-level values.
        size_t expectedCount = c.failure.empty() ? c.bytes.at(0) : 0;
        EXPECT_EQ(array.GetCount(), expectedCount);
        // No case logs anything, because the reason goes only to the string.
        EXPECT_TRUE(log.Lines().empty());
    }

    // The limits end with the bounded read: a plain read is bounded and reports as before.
    CLogCapture log;
    CArgumentArray array;
    // After bounded reads, a plain read again accepts 32 levels and logs its failures.
    EXPECT_TRUE(Decode(array, NestedArrays(32)));
    EXPECT_FALSE(Decode(array, Bytes{0x01, ARGUMENT_OBJECT}));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CArgument::Create(ARGUMENT_OBJECT) - Failed. (Argument 1 of 1)"});
}
