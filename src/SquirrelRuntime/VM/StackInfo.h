#pragma once
// The stack levels scripts ask for (getstackinfos, callee): level 0 is the
// innermost frame of a thread.

#include "Objects/Value.h"

#include <cstddef>
#include <string_view>

namespace Tessel3D::Squirrel
{

class CMachine;
class CTable;
class CThread;

// Puts value under a string key; false when memory runs out.
bool PutNamed(CMachine& machine, CTable& table, std::u16string_view key, const SValue& value);
// Puts text under key, or null when the text is empty (a function without a name).
bool PutNamedText(CMachine& machine, CTable& table, std::u16string_view key, std::u16string_view text);

// {func, src, line, locals} of the frame at level, or null past the outermost
// frame; the locals are the named locals live there and the free variables of
// its closure. The caller owns a reference to the result. False with the error
// raised when memory runs out.
bool GetStackInfos(CThread& thread, size_t level, SValue& result);

// The function running at level (a closure or a native closure), or null.
SValue FunctionAtLevel(const CThread& thread, size_t level);

} // namespace Tessel3D::Squirrel
