/*
 * Moves text between engine strings and UTF-8: values are coerced with ToString and encoded, and
 * names are copied into strings and turned into property ids.
 */
#include "JSText.h"

#include <js/Conversions.h>
#include <jsapi.h>

namespace Tessel3D
{

JS::UniqueChars ToUTF8Text(JSContext* cx, JS::HandleValue value)
{
    JS::RootedString text(cx, JS::ToString(cx, value));
    return text ? JS_EncodeStringToUTF8(cx, text) : nullptr;
}

bool ToPropertyKey(JSContext* cx, std::string_view name, JS::MutableHandleId id)
{
    JS::RootedString text(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(name.data(), name.size())));
    return text && JS_StringToId(cx, text, id);
}

} // namespace Tessel3D
