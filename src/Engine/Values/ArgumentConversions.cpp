/*
 * Converts a dynamic value to a plain C++ value of the requested type. Each To method asserts the
 * kind in debug builds and still checks it, returning false or null when the kind does not match.
 * The four numeric kinds convert into one another through ConvertNumber. Integers pass through a
 * 64-bit intermediate and keep their low bits. Floating values truncate toward zero, and
 * out-of-range or NaN inputs become INT32_MIN or INT64_MIN before any cast to the target.
 */
#include "Engine/Arguments.h"
#include "Engine/Assert.h"
#include "Engine/Reflection.h"

#include <type_traits>

namespace Tessel3D
{

namespace
{

// 2^63 written out; it is exact as a double, bounds the int64 range and splits the uint64 range.
constexpr double TWO_POW_63 = 9223372036854775808.0;

// Truncation toward zero; NaN and values out of range give the type's minimum, as
// the processor's truncating conversion does.
int32_t TruncateToInt32(double number)
{
    // Both bounds are exclusive, so -2147483648.5 still truncates to INT32_MIN as an in-range
    // value while 2147483648.0 does not; NaN fails both comparisons.
    return number > -2147483649.0 && number < 2147483648.0 ? static_cast<int32_t>(number) : INT32_MIN;
}

int64_t TruncateToInt64(double number)
{
    // -2^63 itself is in range; 2^63 is the first value that does not fit.
    return number >= -TWO_POW_63 && number < TWO_POW_63 ? static_cast<int64_t>(number) : INT64_MIN;
}

uint64_t TruncateToUInt64(double number)
{
    // Values from 2^63 up are shifted down by 2^63, converted, and given the top bit back, so 2^63
    // + 4096 becomes 4096 | 1 << 63. Below 2^63, negatives come out as two's complement, so -1.0
    // gives UINT64_MAX.
    if (number >= TWO_POW_63)
        return static_cast<uint64_t>(TruncateToInt64(number - TWO_POW_63)) | (uint64_t(1) << 63);
    return static_cast<uint64_t>(TruncateToInt64(number));
}

template <class Target, class Source> Target ConvertNumber(Source number)
{
    // Float and double targets take a plain cast from any source.
    if constexpr (std::is_floating_point_v<Target>)
        return static_cast<Target>(number);
    else if constexpr (std::is_integral_v<Source>)
        return static_cast<Target>(static_cast<int64_t>(number)); // sign-extend, keep the low bits
    else if constexpr (std::is_same_v<Target, int32_t>)
        return TruncateToInt32(number);
    else if constexpr (std::is_same_v<Target, uint64_t>)
        return TruncateToUInt64(number);
    else
        return static_cast<Target>(TruncateToInt64(number));
}

template <class Target> bool ConvertNumberTo(const CArgument& argument, Target& value)
{
    // Only the four numeric kinds convert; every other kind, booleans included, returns false and
    // leaves value untouched.
    switch (argument.GetType())
    {
    case ARGUMENT_INTEGER:
        value = ConvertNumber<Target>(static_cast<const CArgumentInteger&>(argument).GetValue());
        return true;
    case ARGUMENT_LONGINTEGER:
        value = ConvertNumber<Target>(static_cast<const CArgumentLongInteger&>(argument).GetValue());
        return true;
    case ARGUMENT_FLOAT:
        value = ConvertNumber<Target>(static_cast<const CArgumentFloat&>(argument).GetValue());
        return true;
    case ARGUMENT_DOUBLE:
        value = ConvertNumber<Target>(static_cast<const CArgumentDouble&>(argument).GetValue());
        return true;
    default:
        return false;
    }
}

template <class Kind, class T> bool CopyPayload(const CArgument& argument, T& value)
{
    // Kind::TYPE_ID must match exactly, so there is no conversion between vector sizes.
    if (argument.GetType() != Kind::TYPE_ID)
        return false;
    value = static_cast<const Kind&>(argument).GetValue();
    return true;
}

} // namespace

bool CArgument::ToBoolean() const
{
    TESSEL_ASSERT(IsBoolean());
    // Release builds return false for a non-boolean rather than misreading it.
    return IsBoolean() && static_cast<const CArgumentBoolean*>(this)->GetValue();
}

bool CArgument::ToString(std::string_view& text) const
{
    TESSEL_ASSERT(IsString());
    if (!IsString())
        return false;
    // The view points into this argument's own text, so it is valid only while the argument lives
    // and stays unchanged.
    text = static_cast<const CArgumentString*>(this)->GetText();
    return true;
}

bool CArgument::ToNumber(int32_t& value) const
{
    TESSEL_ASSERT(IsNumber());
    return ConvertNumberTo(*this, value);
}

bool CArgument::ToNumber(uint32_t& value) const
{
    TESSEL_ASSERT(IsNumber());
    return ConvertNumberTo(*this, value);
}

bool CArgument::ToNumber(int64_t& value) const
{
    TESSEL_ASSERT(IsNumber());
    return ConvertNumberTo(*this, value);
}

bool CArgument::ToNumber(uint64_t& value) const
{
    TESSEL_ASSERT(IsNumber());
    return ConvertNumberTo(*this, value);
}

bool CArgument::ToNumber(float& value) const
{
    TESSEL_ASSERT(IsNumber());
    return ConvertNumberTo(*this, value);
}

bool CArgument::ToNumber(double& value) const
{
    TESSEL_ASSERT(IsNumber());
    return ConvertNumberTo(*this, value);
}

bool CArgument::ToVector2D(Vector2D& value) const
{
    TESSEL_ASSERT(IsVector2D());
    return CopyPayload<CArgumentVector2D>(*this, value);
}

bool CArgument::ToVector3D(Vector3D& value) const
{
    TESSEL_ASSERT(IsVector3D());
    return CopyPayload<CArgumentVector3D>(*this, value);
}

bool CArgument::ToMatrix4x4(Matrix4x4& value) const
{
    TESSEL_ASSERT(IsMatrix4x4());
    return CopyPayload<CArgumentMatrix4x4>(*this, value);
}

CBaseObject* CArgument::ToObject() const
{
    TESSEL_ASSERT(IsObject());
    // Both network elements and local instances count as objects; any other kind yields null.
    if (m_Type == ARGUMENT_NETOBJECT)
        return static_cast<const CArgumentNetObject*>(this)->GetObject();
    if (m_Type == ARGUMENT_OBJECT)
        return static_cast<const CArgumentObject*>(this)->GetObject();
    return nullptr;
}

CBaseObject* CArgument::ToObject(const ReflectedClass* pClass) const
{
    TESSEL_ASSERT(IsObject());
    if (!IsObject())
        return nullptr;
    CBaseObject* pObject = ToObject();
    TESSEL_ASSERT(pObject);
    if (!pObject)
        return nullptr;
    const ReflectedClass* pInstanceClass = pObject->GetClass();
    TESSEL_ASSERT(pInstanceClass);
    // Null when the instance has no class or when IsA(pClass) fails.
    return pInstanceClass && pInstanceClass->IsA(pClass) ? pObject : nullptr;
}

CFunction* CArgument::ToFunction() const
{
    TESSEL_ASSERT(IsFunction());
    return IsFunction() ? static_cast<const CArgumentFunction*>(this)->GetFunction() : nullptr;
}

} // namespace Tessel3D
