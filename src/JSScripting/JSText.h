#pragma once
// Text between the engine and the server: values as UTF-8 and property keys
// from UTF-8 names.

#include <js/TypeDecls.h>
#include <js/Utility.h>

#include <string_view>

namespace Tessel3D
{

// The value converted to a string (as String(value) would), in UTF-8; null with
// an exception pending when it has none.
JS::UniqueChars ToUTF8Text(JSContext* cx, JS::HandleValue value);
// The property key named by UTF-8 text; false with an exception pending.
bool ToPropertyKey(JSContext* cx, std::string_view name, JS::MutableHandleId id);

} // namespace Tessel3D
