#pragma once
// The operations instructions perform on values. Each gives its result with a
// reference the caller owns, or returns false with the error raised in the thread.

#include "Objects/Value.h"
#include "VM/Opcodes.h"

namespace Tessel3D::Squirrel
{

class CThread;

// + - * / % and the bit operations, with op one of their opcodes.
bool Arithmetic(CThread& thread, EOpcode op, const SValue& a, const SValue& b, SValue& result);
bool Negate(CThread& thread, const SValue& operand, SValue& result);
bool BitNot(CThread& thread, const SValue& operand, SValue& result);

// < <= > >= with op one of their opcodes, and <=>.
bool Ordering(CThread& thread, EOpcode op, const SValue& a, const SValue& b, SValue& result);
bool ThreeWay(CThread& thread, const SValue& a, const SValue& b, SValue& result);

bool GetSlot(CThread& thread, const SValue& container, const SValue& key, SValue& result);
bool SetSlot(CThread& thread, const SValue& container, const SValue& key, const SValue& value);
bool NewSlot(CThread& thread, const SValue& container, const SValue& key, const SValue& value);
bool DeleteSlot(CThread& thread, const SValue& container, const SValue& key, SValue& result);
bool HasSlot(CThread& thread, const SValue& container, const SValue& key, bool& result);

// A name that is not a local: read from this, then from the root table; written to
// this when it has the slot, else to the root table, where the slot must exist.
bool GetName(CThread& thread, const SValue& thisValue, const SValue& name, SValue& result);
bool SetName(CThread& thread, const SValue& thisValue, const SValue& name, const SValue& value);

} // namespace Tessel3D::Squirrel
