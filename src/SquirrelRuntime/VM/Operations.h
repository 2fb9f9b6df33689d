#pragma once
// The operations instructions perform on values. Each gives its result with a
// reference the caller owns, or returns false with the error raised in the thread.

#include "Objects/Value.h"
#include "VM/Opcodes.h"

namespace Tessel3D::Squirrel
{

class CThread;
enum class EMemberResult : uint8_t;

// + - * / % and the bit operations, with op one of their opcodes.
bool Arithmetic(CThread& thread, EOpcode op, const SValue& a, const SValue& b, SValue& result);
// head + tail for two strings; with bRoom a long result has room for in-place appends.
bool JoinStrings(CThread& thread, const SValue& head, const SValue& tail, bool bRoom, SValue& result);
// target += tail for two strings: in place (bInPlace) when nobody else sees target
// (§2.3), else a new string with room for the next appends goes to result.
bool AppendString(CThread& thread, SValue& target, const SValue& tail, SValue& result, bool& bInPlace);
bool Negate(CThread& thread, const SValue& operand, SValue& result);
bool BitNot(CThread& thread, const SValue& operand, SValue& result);

// < <= > >= with op one of their opcodes, and <=>.
bool Ordering(CThread& thread, EOpcode op, const SValue& a, const SValue& b, SValue& result);
bool ThreeWay(CThread& thread, const SValue& a, const SValue& b, SValue& result);

bool GetSlot(CThread& thread, const SValue& container, const SValue& key, SValue& result);
bool SetSlot(CThread& thread, const SValue& container, const SValue& key, const SValue& value);
bool NewSlot(CThread& thread, const SValue& container, const SValue& key, const SValue& value);
bool DeleteSlot(CThread& thread, const SValue& container, const SValue& key, SValue& result);
// Raises "the index 'k' does not exist"; always false.
bool MissingIndex(CThread& thread, const SValue& key);

bool HasSlot(CThread& thread, const SValue& container, const SValue& key, bool& result);

// A name that is not a local: read from this (as this.name reads it), then from the
// root table; written to this when it has the slot, else to the root table, where
// the slot must exist.
bool GetName(CThread& thread, const SValue& thisValue, const SValue& name, SValue& result);
bool SetName(CThread& thread, const SValue& thisValue, const SValue& name, const SValue& value);

// clone: tables (then their _cloned) and arrays copied shallowly, instances
// without constructor (then their _cloned), other values as they are.
bool CloneValue(CThread& thread, const SValue& value, SValue& result);

// instanceof: an instance of the class or of a class derived from it.
bool IsInstanceOf(const SValue& value, const SValue& cls);

// A class declaration: the class derives from *pBase when given (which must be a
// class, whose _inherited(attributes) learns of it) and carries the attributes.
bool NewClass(CThread& thread, const SValue* pBase, const SValue& attributes, SValue& result);
// Adds a member to the class cls, or with bUseMetamethod hands it to the class's
// _newmember(key, value, attributes, isstatic) when it has one.
bool NewMember(CThread& thread, const SValue& cls, const SValue& key, const SValue& value, const SValue& attributes,
               bool bStatic, bool bUseMetamethod);
// Raises the error a refused member change gives; true for Done.
bool RaiseMemberResult(CThread& thread, EMemberResult result);

// One foreach step over a class's members or an instance's (through _nexti when it
// has one); false at the end, or with bFailed after an error. state starts null.
bool IterateMembers(CThread& thread, const SValue& container, SValue& state, SValue& key, SValue& value, bool& bFailed);

} // namespace Tessel3D::Squirrel
