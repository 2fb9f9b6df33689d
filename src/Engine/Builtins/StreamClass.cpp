/*
 * Implements the script "Stream" class over CScriptStream. Every method first resolves its
 * receiver through GetOpenThis, so after close each call fails with an error instead of touching a
 * null stream. Byte, string and number transfers go through ReadExactly, ReadString, ReadValue,
 * WriteString and WriteValue, and a failed transfer becomes a script error. The numeric readers
 * and writers are single templates instantiated per width, and the AppendNumber overloads pick the
 * script value kind from the C++ type read.
 */
#include "Builtins/Builtins.h"
#include "Builtins/ScriptStream.h"

#include <optional>
#include <type_traits>
#include <vector>

namespace Tessel3D
{

namespace
{

// The receiver while its stream is open; once closed, fails with closedText.
bool GetOpenThis(CNativeState& state, void* pUserData, CScriptStream*& pThis, const char* closedText = "stream closed")
{
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    // A null stream marks a closed receiver; SetError's result becomes the return value, as in the
    // handlers' own error paths.
    return pThis->GetStream() || state.SetError("%s", closedText);
}

bool Close(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    // Closing twice reports "stream already closed" instead of succeeding silently.
    if (!GetOpenThis(state, pUserData, pThis, "stream already closed"))
        return false;
    pThis->Close();
    return true;
}

bool GetLength(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    if (!GetOpenThis(state, pUserData, pThis, "stream already closed"))
        return false;
    // The size and position come back as 64-bit long integers, never narrowed to 32 bits.
    state.m_RVal.AppendLongInteger(static_cast<int64_t>(pThis->GetStream()->GetSize()));
    return true;
}

bool GetPosition(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    if (!GetOpenThis(state, pUserData, pThis, "stream already closed"))
        return false;
    state.m_RVal.AppendLongInteger(static_cast<int64_t>(pThis->GetStream()->Tell()));
    return true;
}

// Exactly n bytes. Memory grows with what the stream delivers, never with n alone.
bool ReadBytes(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    uint64_t count;
    if (!GetOpenThis(state, pUserData, pThis) || !state.GetInteger(0, count))
        return false;
    std::vector<uint8_t> bytes;
    // Any shortfall, such as reaching the end before count bytes, fails the whole call, and no
    // partial data is returned.
    if (!ReadExactly(pThis->GetStream(), count, bytes))
        return state.SetError("unable to read");
    state.m_RVal.AppendBytes(bytes.data(), bytes.size());
    return true;
}

bool ReadStringMember(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    std::string text;
    if (!ReadString(pThis->GetStream(), text))
        return state.SetError("unable to read string");
    state.m_RVal.AppendString(text);
    return true;
}

// Obsolete: the next line of the stream's text, null at the end.
bool ReadLine(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    // The line reader is created on the first readLine at the stream's position then and reused
    // for later calls, so every line comes from that one reader.
    if (std::optional<std::string> line = pThis->GetLineReader().ReadLine(LINE_BUFFER_UNITS))
        state.m_RVal.AppendString(*line);
    else
        state.m_RVal.AppendNull();
    return true;
}

// A bytes value as it is, or a string as UTF-8.
bool WriteBytesMember(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    std::string_view data;
    CArgument* pArgument = state.GetArgument(0);
    if (pArgument && pArgument->IsBytes())
    {
        // Bytes values are written as they are, with no conversion.
        const auto& bytes = static_cast<CArgumentBytes*>(pArgument)->GetBytes();
        data = {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    else if (!pArgument || !pArgument->IsString() || !pArgument->ToString(data))
        return state.SetError("Expected %s for argument %d", "bytes", 1);
    // A short write counts as failure even though some bytes may already be in the stream.
    if (pThis->GetStream()->Write(data.data(), data.size()) != data.size())
        return state.SetError("unable to write bytes");
    return true;
}

bool WriteStringMember(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    std::string_view text;
    if (!GetOpenThis(state, pUserData, pThis) || !state.GetString(0, text))
        return false;
    if (!WriteString(pThis->GetStream(), text))
        return state.SetError("unable to write string");
    return true;
}

// Picks the script value kind from T: 64-bit integers become long integers, float and double keep
// their width, and the template below covers the narrow integers.
void AppendNumber(CNativeState& state, int64_t value)
{
    state.m_RVal.AppendLongInteger(value);
}
void AppendNumber(CNativeState& state, float value)
{
    state.m_RVal.AppendFloat(value);
}
void AppendNumber(CNativeState& state, double value)
{
    state.m_RVal.AppendDouble(value);
}
// Integers of at most 4 bytes go out as 32-bit integers; 200 read as uint8_t stays 200, while the
// byte 0xFF read as int8_t gives -1.
template <class T> std::enable_if_t<std::is_integral_v<T> && sizeof(T) <= 4> AppendNumber(CNativeState& state, T value)
{
    state.m_RVal.AppendInteger(static_cast<int32_t>(value));
}

// A little-endian T; the narrow integers are sign- or zero-extended as T says.
template <class T> bool ReadNumber(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    T value;
    // On failure nothing is appended and the script gets "unable to read".
    if (!ReadValue(pThis->GetStream(), value))
        return state.SetError("unable to read");
    AppendNumber(state, value);
    return true;
}

// The argument converted to T, written little-endian.
template <class T> bool WriteNumber(CNativeState& state, int, void* pUserData)
{
    CScriptStream* pThis;
    T value;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    // Integer widths are read through GetInteger into T and floating ones through GetNumber,
    // chosen at compile time.
    if constexpr (std::is_integral_v<T>)
    {
        if (!state.GetInteger(0, value))
            return false;
    }
    else if (!state.GetNumber(0, value))
        return false;
    if (!WriteValue(pThis->GetStream(), value))
        return state.SetError("unable to write");
    return true;
}

} // namespace

void RegisterStreamClass(CScriptingHost& host)
{
    // Each AddFunction call passes &type as user data, which GetOpenThis hands on to
    // GetBuiltinThis to resolve the receiver.
    ReflectedClass& type = host.GetRoot().AddClass("Stream");
    type.AddFunction("close", "t", Close, &type);
    type.AddProperty(&type, "length", ARGUMENT_LONGINTEGER, GetLength, nullptr);
    type.AddProperty(&type, "position", ARGUMENT_LONGINTEGER, GetPosition, nullptr);
    type.AddFunction("readBytes", "ti", ReadBytes, &type);
    type.AddFunction("readString", "t", ReadStringMember, &type);
    type.AddFunction("readLine", "t", ReadLine, &type, 1);
    type.AddFunction("writeBytes", "ts", WriteBytesMember, &type);
    type.AddFunction("writeString", "ts", WriteStringMember, &type);
    // The unsigned 32- and 64-bit reads return the signed value of the same bits.
    type.AddFunction("readInt8", "t", ReadNumber<int8_t>, &type);
    type.AddFunction("readUInt8", "t", ReadNumber<uint8_t>, &type);
    type.AddFunction("readInt16", "t", ReadNumber<int16_t>, &type);
    type.AddFunction("readUInt16", "t", ReadNumber<uint16_t>, &type);
    type.AddFunction("readInt32", "t", ReadNumber<int32_t>, &type);
    type.AddFunction("readUInt32", "t", ReadNumber<int32_t>, &type);
    type.AddFunction("readInt64", "t", ReadNumber<int64_t>, &type);
    type.AddFunction("readUInt64", "t", ReadNumber<int64_t>, &type);
    type.AddFunction("readFloat", "t", ReadNumber<float>, &type);
    type.AddFunction("readDouble", "t", ReadNumber<double>, &type);
    type.AddFunction("writeInt8", "ti", WriteNumber<int8_t>, &type);
    type.AddFunction("writeUInt8", "ti", WriteNumber<uint8_t>, &type);
    type.AddFunction("writeInt16", "ti", WriteNumber<int16_t>, &type);
    type.AddFunction("writeUInt16", "ti", WriteNumber<uint16_t>, &type);
    type.AddFunction("writeInt32", "ti", WriteNumber<int32_t>, &type);
    type.AddFunction("writeUInt32", "ti", WriteNumber<uint32_t>, &type);
    type.AddFunction("writeInt64", "ti", WriteNumber<int64_t>, &type);
    type.AddFunction("writeUInt64", "ti", WriteNumber<uint64_t>, &type);
    type.AddFunction("writeFloat", "tf", WriteNumber<float>, &type);
    type.AddFunction("writeDouble", "tf", WriteNumber<double>, &type);
}

} // namespace Tessel3D
