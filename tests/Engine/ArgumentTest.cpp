/*
 * Tests the engine's script argument values: creation by type id, type names, numeric and vector
 * conversions, and the array and map containers. Each test builds values directly or through
 * CArgument::Create, converts them with the To* methods, and checks the results and reference
 * counts. For failed conversions it also checks the assertion lines captured from the log. A
 * shared CBaseObject's count shows who holds it: the test's own reference plus one per argument
 * value wrapping it.
 */
#include "Engine/Arguments.h"
#include "Engine/Assert.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessel3D;

TEST(Argument, CreateMakesEmptyValuesOnlyForReadableIds)
{
    // Runs over every possible uint8_t id, so ids at or beyond ARGUMENT_TYPE_COUNT are checked as
    // well as the listed types.
    for (int type = 0; type < 256; ++type)
    {
        TRef<CArgument> value = CArgument::Create(static_cast<uint8_t>(type));
        // Readable means an id below the count other than the seven excluded types; Create must
        // return null for all of those.
        bool readable = type < ARGUMENT_TYPE_COUNT && type != ARGUMENT_TABLE && type != ARGUMENT_NETOBJECT &&
                        type != ARGUMENT_OBJECT && type != ARGUMENT_VECTOR4D && type != ARGUMENT_LUAREF &&
                        type != ARGUMENT_JSVALUE && type != ARGUMENT_SQREF;
        EXPECT_EQ(static_cast<bool>(value), readable) << type;
        if (value)
        {
            EXPECT_EQ(value->GetType(), type);
            // A fresh value starts with one reference, the one held by the returned TRef.
            EXPECT_EQ(value->GetRefCount(), 1u);
        }
    }
    int32_t number = 9;
    // Created values are empty defaults: the double reads as 0, overwriting the 9, and the string
    // reads as empty.
    ASSERT_TRUE(CArgument::Create(ARGUMENT_DOUBLE)->ToNumber(number));
    EXPECT_EQ(number, 0);
    std::string_view text = "x";
    ASSERT_TRUE(CArgument::Create(ARGUMENT_STRING)->ToString(text));
    EXPECT_EQ(text, "");
}

TEST(Argument, TypeNames)
{
    EXPECT_STREQ(GetArgumentTypeEnumName(ARGUMENT_OBJECT), "ARGUMENT_OBJECT");
    EXPECT_STREQ(GetArgumentTypeEnumName(ARGUMENT_MATRIX4X4), "ARGUMENT_MATRIX4X4");
    EXPECT_STREQ(GetArgumentTypeEnumName(ARGUMENT_BYTES), "ARGUMENT_BYTES");
    EXPECT_STREQ(GetArgumentTypeEnumName(22), "unknown");
    EXPECT_STREQ(GetArgumentTypeName(ARGUMENT_NIL), "null");
    EXPECT_STREQ(GetArgumentTypeName(ARGUMENT_FLOAT), "number");
    EXPECT_STREQ(GetArgumentTypeName(ARGUMENT_LONGINTEGER), "integer");
    EXPECT_STREQ(GetArgumentTypeName(ARGUMENT_NETOBJECT), "element");
    EXPECT_STREQ(GetArgumentTypeName(ARGUMENT_OBJECT), "instance");
    EXPECT_STREQ(GetArgumentTypeName(ARGUMENT_VECTOR2D), "Vector2D");
    EXPECT_STREQ(GetArgumentTypeName(255), "unknown");
}

TEST(Argument, NumberConversions)
{
    // 2^63 is one above INT64_MAX, so huge is out of range for int64_t but fits uint64_t.
    const double twoPow63 = 9223372036854775808.0;
    // 2^32 + 5: conversion to int32_t keeps only the low 32 bits, giving 5.
    const CArgumentLongInteger big((int64_t(1) << 32) + 5);
    const CArgumentFloat negative(-2.7f);
    const CArgumentInteger minusOne(-1);
    const CArgumentDouble huge(twoPow63 + 4096.0);
    const CArgumentFloat hugeFloat(1.5e19f);
    const CArgumentDouble nan(std::nan(""));

    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    ASSERT_TRUE(big.ToNumber(i32));
    EXPECT_EQ(i32, 5);
    // Float to integer truncates toward zero, so -2.7 becomes -2.
    ASSERT_TRUE(negative.ToNumber(i32));
    EXPECT_EQ(i32, -2);
    ASSERT_TRUE(negative.ToNumber(i64));
    EXPECT_EQ(i64, -2);
    // -2.7 first becomes int64 -2, whose low 32 bits are 0xFFFFFFFE.
    ASSERT_TRUE(negative.ToNumber(u32));
    EXPECT_EQ(u32, 0xFFFFFFFEu); // through a 64-bit truncation
    ASSERT_TRUE(minusOne.ToNumber(u64));
    EXPECT_EQ(u64, UINT64_MAX); // sign-extended
    ASSERT_TRUE(minusOne.ToNumber(u32));
    EXPECT_EQ(u32, UINT32_MAX);
    // 2^63 + 4096 is exact in a double, so the unsigned result is 0x8000000000001000.
    ASSERT_TRUE(huge.ToNumber(u64));
    EXPECT_EQ(u64, 0x8000000000001000u);
    ASSERT_TRUE(hugeFloat.ToNumber(u64));
    EXPECT_EQ(u64, static_cast<uint64_t>(1.5e19f));
    // 2^32 + 5 = 4294967301 is rounded to the nearest float, the same rounding the expected
    // literal gets.
    ASSERT_TRUE(big.ToNumber(f));
    EXPECT_EQ(f, 4294967301.0f);
    // Out of range and NaN give the minimum, as the processor's conversion does.
    ASSERT_TRUE(huge.ToNumber(i32));
    EXPECT_EQ(i32, INT32_MIN);
    ASSERT_TRUE(nan.ToNumber(i64));
    EXPECT_EQ(i64, INT64_MIN);
}

// Each failing To* call leaves its output untouched and logs one assertion line, so the order of
// calls here must match the expressions array below.
TEST(Argument, FailedConversionsReportTheCheckAndKeepTheOutput)
{
    auto value = MakeRef<CArgumentString>("text");
    auto number = MakeRef<CArgumentInteger>(1);
    CLogCapture log;
    int32_t i32 = 17;
    // "text" is not a number, so i32 keeps 17.
    EXPECT_FALSE(value->ToNumber(i32));
    EXPECT_EQ(i32, 17);
    Vector3D vector{1, 2, 3};
    EXPECT_FALSE(value->ToVector3D(vector));
    EXPECT_EQ(vector.z, 3.0f);
    std::string_view text = "kept";
    EXPECT_FALSE(number->ToString(text));
    EXPECT_EQ(text, "kept");
    // ToBoolean has no out parameter: on a non-boolean it returns false and still logs the
    // IsBoolean() check.
    EXPECT_FALSE(value->ToBoolean());
    Vector2D vector2;
    EXPECT_FALSE(value->ToVector2D(vector2));
    Matrix4x4 matrix;
    EXPECT_FALSE(value->ToMatrix4x4(matrix));
    // Object and function conversions report failure by returning null.
    EXPECT_EQ(value->ToObject(), nullptr);
    EXPECT_EQ(value->ToFunction(), nullptr);

    const char* expressions[] = {"IsNumber()",   "IsVector3D()",  "IsString()", "IsBoolean()",
                                 "IsVector2D()", "IsMatrix4x4()", "IsObject()", "IsFunction()"};
    // There is exactly one log line per failed conversion, eight in all, in call order.
    ASSERT_EQ(log.Lines().size(), std::size(expressions));
    for (size_t i = 0; i < std::size(expressions); ++i)
    {
        const std::string& line = log.Lines()[i];
        // Each line ends with the failed check's expression, and its function part names a
        // CArgument::To method.
        EXPECT_TRUE(line.ends_with(std::string("\n\nExpression: ") + expressions[i])) << line;
        EXPECT_NE(line.find("Tessel3D::CArgument::To"), std::string::npos) << line;
    }
}

TEST(Argument, VectorAndObjectConversions)
{
    Matrix4x4 identity;
    // Sets the four diagonal elements to 1; the conversion must carry m[15] through unchanged.
    identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
    Matrix4x4 matrix;
    ASSERT_TRUE(CArgumentMatrix4x4(identity).ToMatrix4x4(matrix));
    EXPECT_EQ(matrix.m[15], 1.0f);
    Vector2D vector;
    ASSERT_TRUE(CArgumentVector2D({3.0f, 4.0f}).ToVector2D(vector));
    EXPECT_EQ(vector.y, 4.0f);

    auto object = MakeRef<CBaseObject>();
    // Adopt takes over the reference CreateArgument returned without adding one, so the object's
    // count is 2: the test plus the wrapping value.
    TRef<CArgument> instance = TRef<CArgument>::Adopt(object->CreateArgument());
    EXPECT_EQ(instance->GetType(), ARGUMENT_OBJECT);
    EXPECT_EQ(instance->ToObject(), object.Get());
    EXPECT_EQ(object->GetRefCount(), 2u);
    // Releasing the only reference to the argument drops its hold on the object, bringing the
    // count back to 1.
    instance.Reset();
    EXPECT_EQ(object->GetRefCount(), 1u);
}

TEST(ArgumentArray, AppendCloneMoveAndClear)
{
    // A local argument type whose Clone returns null, to show how AppendClone handles a value that
    // cannot be copied.
    class CNoCopy : public CArgument
    {
    public:
        CNoCopy() : CArgument(ARGUMENT_LUAREF) {}
        TRef<CArgument> Clone() const override { return nullptr; }
    };
    auto object = MakeRef<CBaseObject>();
    const uint8_t raw[] = {1, 2};

    CArgumentArray array;
    // Nine appends follow; their resulting types are listed in expected in the same order.
    array.AppendNull();
    array.AppendUndefined();
    array.AppendString("s");
    array.AppendLongInteger(-5);
    array.AppendDouble(0.25);
    array.AppendBytes(raw, sizeof(raw));
    array.AppendObject(object.Get());
    // A null object becomes ARGUMENT_NIL rather than an object value.
    array.AppendObject(nullptr);
    array.AppendClone(MakeRef<CNoCopy>().Get()); // cannot be copied: undefined instead
    const uint8_t expected[] = {ARGUMENT_NIL,         ARGUMENT_UNDEFINED, ARGUMENT_STRING,
                                ARGUMENT_LONGINTEGER, ARGUMENT_DOUBLE,    ARGUMENT_BYTES,
                                ARGUMENT_OBJECT,      ARGUMENT_NIL,       ARGUMENT_UNDEFINED};
    ASSERT_EQ(array.GetCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(array.Get(i)->GetType(), expected[i]) << i;
    // Get past the end returns null instead of failing.
    EXPECT_EQ(array.Get(std::size(expected)), nullptr);

    // Deep copy: containers are new, objects are shared.
    TRef<CArgument> copy = array.Clone();
    // Clone returns a CArgument whose concrete type is CArgumentArray, which is what makes this
    // cast valid.
    auto& copied = static_cast<CArgumentArray&>(*copy);
    // A different pointer at index 2 shows the string was copied. Index 6 still wraps the same
    // object, whose count becomes 3: the test, the original array and the copy.
    EXPECT_NE(copied.Get(2), array.Get(2));
    EXPECT_EQ(copied.Get(6)->ToObject(), object.Get());
    EXPECT_EQ(object->GetRefCount(), 3u);

    CReturnValue result;
    result.AppendBoolean(true);
    // MoveTo appends all of copied's entries after result's boolean and empties copied, giving 1 +
    // 9 = 10 entries.
    copied.MoveTo(result);
    EXPECT_EQ(copied.GetCount(), 0u);
    EXPECT_EQ(result.GetCount(), 1 + std::size(expected));
    // GetResult gives the first entry, which is the boolean appended before the move.
    EXPECT_TRUE(result.GetResult()->ToBoolean());
    result.Clear();
    array.Clear();
    // With both arrays cleared, only the test holds the object again.
    EXPECT_EQ(object->GetRefCount(), 1u);
    // On an empty return value, GetResult is null.
    EXPECT_EQ(result.GetResult(), nullptr);
}

TEST(ArgumentMap, SetReplaceRemoveAndClone)
{
    CArgumentMap map;
    auto first = MakeRef<CArgumentInteger>(1);
    map.Set("Key", first);
    // Set shares the value, so the count is 2: the test plus the map.
    EXPECT_EQ(first->GetRefCount(), 2u);
    map.Set("Key", first); // the same value again changes nothing
    EXPECT_EQ(first->GetRefCount(), 2u);
    EXPECT_EQ(map.Get("key"), nullptr); // keys are case-sensitive
    map.Set("Key", MakeRef<CArgumentBoolean>(true));
    EXPECT_EQ(first->GetRefCount(), 1u); // the replaced value was released
    EXPECT_TRUE(map.Get("Key")->ToBoolean());

    map.Set("other", MakeRef<CArgumentString>("x"));
    TRef<CArgument> copy = map.Clone();
    auto& copied = static_cast<CArgumentMap&>(*copy);
    EXPECT_EQ(copied.GetCount(), 2u);
    // Clone copies the values, so the string under "other" is a distinct object in the copy.
    EXPECT_NE(copied.Get("other"), map.Get("other"));

    EXPECT_TRUE(map.Remove("other"));
    // Remove reports whether the key was present, so the second call returns false.
    EXPECT_FALSE(map.Remove("other"));
    // Setting null removes the entry; since "other" is already gone, the map ends up empty.
    map.Set("Key", nullptr);
    EXPECT_EQ(map.GetCount(), 0u);
    // Clearing the copy leaves the original map untouched.
    copied.Clear();
    EXPECT_EQ(copied.GetCount(), 0u);
}

TEST(ArgumentMap, KeysWithInvalidUtf8AreOneKeyUnderTheirCleanedForm)
{
    CArgumentMap map;
    // The two keys differ only in an invalid trailing byte and are stored under one cleaned key,
    // so the second Set replaces the first.
    map.Set("a\xff", MakeRef<CArgumentInteger>(1));
    map.Set("a\xfe", MakeRef<CArgumentBoolean>(true));
    ASSERT_EQ(map.GetCount(), 1u);
    ASSERT_NE(map.Get("a\xff"), nullptr);
    EXPECT_TRUE(map.Get("a\xff")->ToBoolean()); // the later value won
    // Lookup and removal clean the key the same way, so either spelling finds the one entry.
    EXPECT_TRUE(map.Remove("a\xfe"));
    EXPECT_EQ(map.GetCount(), 0u);
}
