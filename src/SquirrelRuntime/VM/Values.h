#pragma once
// What the interpreter needs to know about any value: its type name, its truth,
// its text, and equality.

#include "Objects/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Tessel3D::Squirrel
{

class CThread;

// The name typeof gives.
std::u16string_view TypeName(const SValue& value);

// Raises "<prefix> 'type of a'", or with b "<prefix> 'type of a' <joiner> 'type of
// b'", as in "cannot compare 'string' with 'integer'"; always false.
bool ThrowTypeError(CThread& thread, std::u16string_view prefix, const SValue& a, std::u16string_view joiner = {},
                    const SValue* pB = nullptr);

// null, false, 0 and 0.0 are false; everything else is true.
bool IsTruthy(const SValue& value);

// The text of a value: numbers in decimal (floats like C's %g), strings as they are,
// objects in their pointer form "(table : 0x...)".
void AppendText(std::u16string& text, const SValue& value);

// The text as a new string, with a reference the caller owns: tables and instances
// through their _tostring metamethod when they have one (it must return a string).
// False with the error raised.
bool ToStringValue(CThread& thread, const SValue& value, SValue& result);

// float -> integer: truncated toward zero, NaN gives 0 and values out of range
// saturate.
int64_t FloatToInteger(float value);

// AppendText with the _tostring metamethod, as ToStringValue.
bool AppendTextOf(CThread& thread, std::u16string& text, const SValue& value);

// The name typeof gives: tables and instances answer through _typeof when they
// have it. A result the caller owns; false with the error raised.
bool TypeOfValue(CThread& thread, const SValue& value, SValue& result);

// ==: numbers by value across integer and float, strings by content, the rest by
// kind and identity.
bool AreEqual(const SValue& a, const SValue& b);

// Stores a value whose reference the caller hands over, releasing the old one.
void StoreOwned(CThread& thread, size_t slot, SValue owned);

} // namespace Tessel3D::Squirrel
