#pragma once
// Small steps every library function repeats: reading number arguments, returning
// new objects, holding values across calls back into scripts.

#include "Objects/Machine.h"
#include "VM/Metamethods.h"
#include "VM/NativeCall.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Tessel3D::Squirrel
{

class CArray;
class CString;
class CTable;

// Returns a value whose reference the caller hands over.
ENativeResult ReturnOwned(CNativeCall& call, SValue owned);
// Returns a new object, or raises "out of memory" when it is null.
ENativeResult ReturnNew(CNativeCall& call, SObject* pObject);
ENativeResult ReturnString(CNativeCall& call, std::u16string_view text);
ENativeResult ReturnOutOfMemory(CNativeCall& call);
// Returns this, for methods that give their object back.
ENativeResult ReturnThis(CNativeCall& call);
// The tostring() method: the text of this, _tostring included.
ENativeResult ReturnThisAsText(CNativeCall& call);

bool HasArgument(const CNativeCall& call, uint32_t index);
// An argument the type mask declared a number: floats are truncated toward zero.
int64_t IntegerArgument(const CNativeCall& call, uint32_t index);
// An argument the type mask declared a number, as a float.
float FloatArgument(const CNativeCall& call, uint32_t index);

CString& StringArgument(const CNativeCall& call, uint32_t index);
CTable& TableArgument(const CNativeCall& call, uint32_t index);
CArray& ArrayArgument(const CNativeCall& call, uint32_t index);

// start and the optional end argument at startIndex of a slice of length elements:
// negative values count from the end; false unless 0 <= start <= end <= length.
bool SliceBounds(const CNativeCall& call, uint32_t startIndex, size_t length, size_t& start, size_t& end);

// Calls a script's callback with the root table as this, as a plain call from
// the script would, and keeps its result in result.
bool CallCallback(CThread& thread, SValue function, std::span<const SValue> arguments, CHeldValue& result);

// Calls a predicate callback like CallCallback; bTrue tells whether it answered a
// true value.
bool CallPredicate(CThread& thread, SValue function, std::span<const SValue> arguments, bool& bTrue);

} // namespace Tessel3D::Squirrel
