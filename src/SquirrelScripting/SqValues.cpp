// Conversions between Squirrel values and dynamic values, in both directions.
// Arrays nested deeper than MAX_DEPTH are not followed (the element becomes
// undefined), so a self-containing array cannot make the conversion recurse
// without end.

#include "Engine/ObjectOperations.h"
#include "Engine/Text.h"
#include "SqArgumentRef.h"
#include "SqFunction.h"
#include "SqScriptEnvironment.h"
#include "SqScripting.h"
#include "SquirrelRuntime/SqStdlib.h"

#include <cstdint>

namespace Tessel3D
{

namespace
{

// Top-level values start at depth 0, so an array or map at depth 32 is refused: ToArgument gives
// null, which a parent array stores as undefined, and ToValue gives an empty handle.
constexpr int MAX_DEPTH = 32;
// Integers in this range become 32-bit values, all others 64-bit ones.
constexpr int64_t MIN_INTEGER = INT32_MIN;
// For example, -2147483648 becomes a 32-bit value, while INT32_MAX itself lies outside this range
// and becomes a 64-bit one.
constexpr int64_t MAX_INTEGER = INT32_MAX - 1;

} // namespace

// Both kinds of integer come from the value pool of the native calls.
TRef<CArgument> CSqScripting::IntegerToArgument(int64_t integer)
{
    CValuePool& pool = m_NativeCalls.GetValuePool();
    if (integer >= MIN_INTEGER && integer <= MAX_INTEGER)
        return pool.MakeInteger(static_cast<int32_t>(integer));
    return pool.MakeLongInteger(integer);
}

TRef<CArgument> CSqScripting::ToArgument(Squirrel::CNativeCall& call, uint32_t index)
{
    // Integers without a handle: the most common arguments.
    int64_t integer;
    // When the argument is not an integer, the general handle conversion below takes it.
    if (Sq::GetIntegerArgument(call, index, integer))
        return IntegerToArgument(integer);
    return ToArgument(Sq::GetArgument(call, index));
}

// Null is returned only for an array past the depth limit; every other Squirrel type yields some
// dynamic value, with reference wrappers as the fallback.
TRef<CArgument> CSqScripting::ToArgument(const Sq::CHandle& value, int depth)
{
    switch (value.GetType())
    {
    case Sq::EType::Null:
        return MakeRef<CArgument>(ARGUMENT_NIL);
    case Sq::EType::Bool:
        return MakeRef<CArgumentBoolean>(Sq::ToBool(value));
    case Sq::EType::Integer:
        return IntegerToArgument(Sq::ToInteger(value));
    case Sq::EType::Float:
        return MakeRef<CArgumentFloat>(Sq::ToFloat(value));
    case Sq::EType::String:
        return MakeRef<CArgumentString>(Utf16ToUtf8(Sq::GetString(value)));
    case Sq::EType::Array:
    {
        if (depth >= MAX_DEPTH)
            return nullptr;
        auto pArray = MakeRef<CArgumentArray>();
        for (const auto& [index, element] : Sq::GetEntries(value))
        {
            TRef<CArgument> pElement = ToArgument(element, depth + 1);
            // A failed element is stored as undefined instead of being skipped, so the element
            // indices still match the Squirrel array.
            pArray->Append(pElement ? std::move(pElement) : MakeRef<CArgument>(ARGUMENT_UNDEFINED));
        }
        return pArray;
    }
    case Sq::EType::Closure:
        // A script closure is bound to the environment whose code is running now (null outside
        // script code), so that it runs there when native code calls it later.
        return MakeRef<CArgumentFunction>(MakeRef<CSqFunction>(value, GetCallingEnvironment()).Get());
    case Sq::EType::NativeClosure:
        // A function native code handed over comes back as itself.
        if (CFunction* pFunction = ToHeldFunction(value))
            return MakeRef<CArgumentFunction>(pFunction);
        return MakeRef<CArgumentSqRef>(value);
    // An instance first tries its native object, then the blob case; any other script instance
    // arrives as nil.
    case Sq::EType::Instance:
    {
        if (CBaseObject* pObject = ToObject(value))
            return ObjectToArgument(GetHost(), pObject);
        if (Sq::IsBlob(value))
        {
            std::span<const uint8_t> bytes = Sq::GetBlob(value);
            return MakeRef<CArgumentBytes>(bytes.data(), bytes.size());
        }
        return MakeRef<CArgument>(ARGUMENT_NIL);
    }
    default:
        return MakeRef<CArgumentSqRef>(value);
    }
}

// An empty handle comes back for nil, for kinds with no Squirrel form, and for containers past the
// depth limit.
Sq::CHandle CSqScripting::ToValue(const CArgument& argument, int depth)
{
    switch (argument.GetType())
    {
    case ARGUMENT_BOOLEAN:
        return Sq::MakeBool(argument.ToBoolean());
    case ARGUMENT_STRING:
        return Sq::MakeString(m_pLink, std::string_view(static_cast<const CArgumentString&>(argument).GetText()));
    case ARGUMENT_INTEGER:
        return Sq::MakeInteger(static_cast<const CArgumentInteger&>(argument).GetValue());
    case ARGUMENT_LONGINTEGER:
        return Sq::MakeInteger(static_cast<const CArgumentLongInteger&>(argument).GetValue());
    case ARGUMENT_FLOAT:
        return Sq::MakeFloat(static_cast<const CArgumentFloat&>(argument).GetValue());
    case ARGUMENT_DOUBLE:
        return Sq::MakeFloat(static_cast<float>(static_cast<const CArgumentDouble&>(argument).GetValue()));
    case ARGUMENT_OBJECT:
    case ARGUMENT_NETOBJECT:
        return PushObject(argument.ToObject());
    case ARGUMENT_VECTOR2D:
    case ARGUMENT_VECTOR3D:
    case ARGUMENT_MATRIX4X4:
        // Vectors and matrices have no Squirrel value of their own, so they are boxed as native
        // objects and handed over as instances.
        return PushObject(ValueToObject(GetHost(), argument).Get());
    case ARGUMENT_FUNCTION:
        return PushFunction(argument.ToFunction());
    case ARGUMENT_BYTES:
    {
        CSqScriptEnvironment* pEnvironment = GetCallingEnvironment();
        Squirrel::CThread* pThread = pEnvironment ? pEnvironment->GetThread() : nullptr;
        // The blob is made on the thread of the running environment; the main thread is used when
        // no script code runs or the environment has lost its thread.
        return Sq::CreateBlob(pThread ? *pThread : Sq::GetMainThread(m_pLink),
                              static_cast<const CArgumentBytes&>(argument).GetBytes());
    }
    case ARGUMENT_SQREF:
    {
        const Sq::CHandle& referenced = static_cast<const CArgumentSqRef&>(argument).GetValue();
        // A handle carries its machine link, and a handle from another machine becomes an empty
        // handle.
        return referenced.GetLink() == m_pLink ? referenced : Sq::CHandle();
    }
    case ARGUMENT_ARRAY:
    {
        if (depth >= MAX_DEPTH)
            return {};
        const auto& elements = static_cast<const CArgumentArray&>(argument).GetElements();
        Sq::CHandle array = Sq::NewArray(m_pLink, 0);
        for (const TRef<CArgument>& pElement : elements)
            Sq::ArrayAppend(array, pElement ? ToValue(*pElement, depth + 1) : Sq::CHandle());
        return array;
    }
    case ARGUMENT_MAP:
    {
        if (depth >= MAX_DEPTH)
            return {};
        const auto& entries = static_cast<const CArgumentMap&>(argument).GetEntries();
        // The table is presized to the entry count, and every key becomes a Squirrel string.
        Sq::CHandle table = Sq::NewTable(m_pLink, static_cast<uint32_t>(entries.size()));
        for (const auto& [key, pValue] : entries)
            Sq::NewSlot(table, Sq::MakeString(m_pLink, std::string_view(key)),
                        pValue ? ToValue(*pValue, depth + 1) : Sq::CHandle());
        return table;
    }
    default:
        return {};
    }
}

} // namespace Tessel3D
