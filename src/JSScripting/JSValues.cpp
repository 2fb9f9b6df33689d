// Conversions between JavaScript values and dynamic values, in both directions.
// Arrays nested deeper than MAX_ARRAY_DEPTH, arrays that contain themselves and
// arrays that would make more than MAX_CONVERTED_VALUES values cannot be
// converted: a script cannot crash or stall the server by handing one over.

#include "JSArgumentValue.h"
#include "JSClasses.h"
#include "JSFunction.h"
#include "JSReferenceable.h"
#include "JSScripting.h"
#include "JSText.h"

#include "Engine/ObjectOperations.h"

#include <js/Array.h>
#include <js/ArrayBuffer.h>
#include <js/BigInt.h>
#include <js/PropertyAndElement.h>

#include <cstring>

namespace Tessel3D
{

namespace
{

// Array levels allowed in one conversion, counted from 1 in ToArgument and from 0 in ToValue, so
// both allow 64 nested containers.
constexpr int MAX_ARRAY_DEPTH = 64;
// 1,048,576 elements in all, summed over every array of one conversion.
constexpr uint32_t MAX_CONVERTED_VALUES = uint32_t(1) << 20;

bool RaiseTooComplex(JSContext* cx)
{
    // Leaves the error pending and returns false so callers can pass the failure straight up.
    JS_ReportErrorUTF8(cx, "Value too deeply nested, too large or containing itself");
    return false;
}

// Null with an exception pending when encoding fails.
TRef<CArgument> StringToArgument(JSContext* cx, JSString* pString)
{
    JS::RootedString text(cx, pString);
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, text);
    return utf8 ? MakeRef<CArgumentString>(utf8.get()) : nullptr;
}

TRef<CArgument> BytesToArgument(JSObject* pBuffer)
{
    size_t length = 0;
    bool bShared = false;
    uint8_t* pData = nullptr;
    JS::GetArrayBufferLengthAndData(pBuffer, &length, &bShared, &pData);
    return MakeRef<CArgumentBytes>(pData, length);
}

} // namespace

// One array being converted, linked to the arrays that contain it.
struct CJSScripting::SConversion
{
    // The array at this level, compared by identity in Contains.
    JSObject* m_pArray;
    const SConversion* m_pParent;
    int m_Depth;
    // Values the whole conversion may still make, shared by every level.
    uint32_t* m_pRemaining;

    // Walks only the chain of enclosing arrays, so cycles are caught but an array listed twice
    // side by side, as in [a, a], is converted twice and counted twice against the budget.
    bool Contains(JSObject* pArray) const
    {
        for (const SConversion* pLevel = this; pLevel; pLevel = pLevel->m_pParent)
        {
            if (pLevel->m_pArray == pArray)
                return true;
        }
        return false;
    }
};

bool CJSScripting::ToArgument(JS::HandleValue value, CArgumentArray& target, const SConversion* pParent)
{
    CValuePool& pool = m_NativeCalls.GetValuePool();
    // Checks run in order: primitives first, then wrappers, functions, buffers, arrays and other
    // objects.
    if (value.isInt32())
    {
        target.Append(pool.MakeInteger(value.toInt32()));
        return true;
    }
    if (value.isDouble())
    {
        target.Append(pool.MakeDouble(value.toDouble()));
        return true;
    }
    if (value.isBoolean())
    {
        target.AppendBoolean(value.toBoolean());
        return true;
    }
    if (value.isNull())
    {
        target.AppendNull();
        return true;
    }
    if (value.isString())
    {
        TRef<CArgument> pText = StringToArgument(m_cx, value.toString());
        if (!pText)
            return false;
        target.Append(std::move(pText));
        return true;
    }
    if (value.isBigInt())
    {
        int64_t integer;
        // A BigInt that fits in 64 bits stays exact; a larger one is rounded, for example 2n**70n
        // becomes about 1.18e21.
        if (JS::BigIntFits(value.toBigInt(), &integer))
            target.Append(pool.MakeLongInteger(integer));
        else
            target.Append(pool.MakeDouble(JS::BigIntToNumber(value.toBigInt())));
        return true;
    }
    if (!value.isObject())
    {
        // undefined and symbols
        target.AppendUndefined();
        return true;
    }

    JS::RootedObject object(m_cx, &value.toObject());
    // Wrappers of native objects; one whose native object is gone converts to undefined.
    if (SJSClassRecord::Of(object))
    {
        CJSReferenceable* pLink = CJSReferenceable::Of(object);
        CBaseObject* pObject = pLink ? pLink->GetObject() : nullptr;
        if (pObject)
            target.Append(ObjectToArgument(GetHost(), pObject));
        else
            target.AppendUndefined();
        return true;
    }
    if (JS::IsCallable(object))
    {
        // The function keeps the environment whose code was running when it was handed over.
        target.Append(MakeRef<CArgumentFunction>(MakeRef<CJSFunction>(*this, object, GetCallingEnvironment()).Get()));
        return true;
    }
    if (JS::IsArrayBufferObject(object))
    {
        target.Append(BytesToArgument(object));
        return true;
    }
    bool bArray = false;
    // False here means the check itself threw, as for a revoked proxy.
    if (!JS::IsArrayObject(m_cx, object, &bArray))
        return false;
    if (!bArray)
    {
        bool bScripted = false;
        JS::RootedValue referenceable(m_cx, JS::ObjectValue(*object));
        if (!m_pRootClass->HasInstance(m_cx, referenceable, bScripted))
            return false;
        // An object a script made from a reflected prototype has no native object.
        if (bScripted)
            target.AppendUndefined();
        else
            target.Append(MakeRef<CArgumentJSValue>(*this, value));
        // Any other object is handed over as the JavaScript value itself.
        return true;
    }

    // The outermost array has depth 1, so the 65th nested array is rejected.
    int depth = pParent ? pParent->m_Depth + 1 : 1;
    uint32_t remaining = MAX_CONVERTED_VALUES;
    // The local remaining is used only by the outermost array; nested levels share its pointer.
    // Example: an outer length of 10 leaves 1,048,566, so an inner array of 1,048,570 is rejected.
    SConversion level{object, pParent, depth, pParent ? pParent->m_pRemaining : &remaining};
    uint32_t length = 0;
    if (depth > MAX_ARRAY_DEPTH || (pParent && pParent->Contains(object)))
        return RaiseTooComplex(m_cx);
    if (!JS::GetArrayLength(m_cx, object, &length))
        return false;
    // Checked before any element is read, so new Array(4294967295) fails without being walked.
    if (length > *level.m_pRemaining)
        return RaiseTooComplex(m_cx);
    *level.m_pRemaining -= length;
    auto pArray = MakeRef<CArgumentArray>();
    JS::RootedValue element(m_cx);
    for (uint32_t i = 0; i < length; ++i)
    {
        // On failure the partly built array is discarded and target is left unchanged.
        if (!JS_GetElement(m_cx, object, i, &element) || !ToArgument(element, *pArray, &level))
            return false;
    }
    target.Append(std::move(pArray));
    return true;
}

bool CJSScripting::ToValue(const CArgument& argument, EValueUse use, JS::MutableHandleValue value, int depth)
{
    switch (argument.GetType())
    {
    case ARGUMENT_NIL:
        value.setNull();
        return true;
    case ARGUMENT_UNDEFINED:
        value.setUndefined();
        return true;
    case ARGUMENT_BOOLEAN:
        value.setBoolean(argument.ToBoolean());
        return true;
    case ARGUMENT_INTEGER:
        value.setInt32(static_cast<const CArgumentInteger&>(argument).GetValue());
        return true;
    case ARGUMENT_FLOAT:
        value.setNumber(static_cast<double>(static_cast<const CArgumentFloat&>(argument).GetValue()));
        return true;
    case ARGUMENT_LONGINTEGER:
        // Magnitudes above 2^53 lose precision as doubles.
        value.setNumber(static_cast<double>(static_cast<const CArgumentLongInteger&>(argument).GetValue()));
        return true;
    case ARGUMENT_DOUBLE:
        value.setNumber(static_cast<const CArgumentDouble&>(argument).GetValue());
        return true;
    case ARGUMENT_STRING:
    {
        const std::string& text = static_cast<const CArgumentString&>(argument).GetText();
        JSString* pString = JS_NewStringCopyUTF8N(m_cx, JS::UTF8Chars(text.data(), text.size()));
        if (!pString)
            return false;
        value.setString(pString);
        return true;
    }
    case ARGUMENT_OBJECT:
    case ARGUMENT_NETOBJECT:
    case ARGUMENT_VECTOR2D:
    case ARGUMENT_VECTOR3D:
    case ARGUMENT_MATRIX4X4:
    {
        // Vectors and matrices become new instances of their classes.
        TRef<CBaseObject> pObject =
            argument.IsObject() ? TRef<CBaseObject>(argument.ToObject()) : ValueToObject(GetHost(), argument);
        JSObject* pWrapper = CJSReferenceable::Get(m_cx, pObject.Get());
        // No wrapper and no exception: null for a return value, undefined for an argument.
        if (pWrapper)
            value.setObject(*pWrapper);
        else if (JS_IsExceptionPending(m_cx))
            return false;
        else if (use == EValueUse::Return)
            value.setNull();
        else
            value.setUndefined();
        return true;
    }
    case ARGUMENT_JSVALUE:
        value.set(static_cast<const CArgumentJSValue&>(argument).Get());
        // Rewraps the stored value for the current compartment.
        return JS_WrapValue(m_cx, value);
    case ARGUMENT_FUNCTION:
    {
        CFunction* pFunction = argument.ToFunction();
        JSObject* pHeld = pFunction ? NewHeldFunction(m_cx, pFunction) : nullptr;
        if (pHeld)
            value.setObject(*pHeld);
        else
            value.setUndefined();
        // A null function gives undefined and succeeds; a failed NewHeldFunction fails the
        // conversion.
        return pHeld || !pFunction;
    }
    case ARGUMENT_BYTES:
    {
        const std::vector<uint8_t>& bytes = static_cast<const CArgumentBytes&>(argument).GetBytes();
        JS::RootedObject buffer(m_cx, JS::NewArrayBuffer(m_cx, bytes.size()));
        if (!buffer)
            return false;
        {
            bool bShared = false;
            // No collection may run while the raw data pointer is held.
            JS::AutoCheckCannotGC noGC;
            // A zero-length buffer is not copied into.
            if (!bytes.empty())
                std::memcpy(JS::GetArrayBufferData(buffer, &bShared, noGC), bytes.data(), bytes.size());
        }
        value.setObject(*buffer);
        return true;
    }
    case ARGUMENT_ARRAY:
    case ARGUMENT_MAP:
        break;
    default:
        if (use == EValueUse::Return)
            value.setNull();
        else
            value.setUndefined();
        return true;
    }

    // Containers start at depth 0, so the 65th nested container is rejected.
    if (depth >= MAX_ARRAY_DEPTH)
        return RaiseTooComplex(m_cx);
    JS::RootedValue element(m_cx);
    if (argument.IsArray())
    {
        const auto& elements = static_cast<const CArgumentArray&>(argument).GetElements();
        JS::RootedObject array(m_cx, JS::NewArrayObject(m_cx, elements.size()));
        if (!array)
            return false;
        for (size_t i = 0; i < elements.size(); ++i)
        {
            // Reset so a null element becomes undefined and not the previous element's value.
            element.setUndefined();
            if ((elements[i] && !ToValue(*elements[i], EValueUse::Argument, &element, depth + 1)) ||
                !JS_SetElement(m_cx, array, static_cast<uint32_t>(i), element))
                return false;
        }
        value.setObject(*array);
        return true;
    }
    JS::RootedObject map(m_cx, JS_NewPlainObject(m_cx));
    if (!map)
        return false;
    JS::RootedId key(m_cx);
    for (const auto& [name, pValue] : static_cast<const CArgumentMap&>(argument).GetEntries())
    {
        // Keys go through ToPropertyKey; when two entries share a name, the later one's value
        // replaces the earlier.
        if (!ToValue(*pValue, EValueUse::Argument, &element, depth + 1) || !ToPropertyKey(m_cx, name, &key) ||
            !JS_DefinePropertyById(m_cx, map, key, element, JSPROP_ENUMERATE))
            return false;
    }
    value.setObject(*map);
    return true;
}

} // namespace Tessel3D
