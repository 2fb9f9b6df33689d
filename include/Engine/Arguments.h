#pragma once
// Dynamic values: the reference-counted, type-tagged values that cross every
// boundary between the engine, the script languages, the network and stored
// documents, and their byte encoding on a stream. A container writes each value
// as its one-byte type id followed by the value's payload.

#include "Engine/Function.h"
#include "Engine/MathTypes.h"
#include "Engine/RefCounted.h"
#include "Engine/Stream.h"
#include "Engine/TesselReference.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessel3D
{

enum EArgumentType : uint8_t
{
    ARGUMENT_NIL = 0,
    ARGUMENT_BOOLEAN = 1,
    ARGUMENT_STRING = 2,
    ARGUMENT_TABLE = 3, // reserved
    ARGUMENT_INTEGER = 4,
    ARGUMENT_FLOAT = 5,
    ARGUMENT_NETOBJECT = 6,
    ARGUMENT_OBJECT = 7,
    ARGUMENT_VECTOR2D = 8,
    ARGUMENT_VECTOR3D = 9,
    ARGUMENT_VECTOR4D = 10, // reserved
    ARGUMENT_MATRIX4X4 = 11,
    ARGUMENT_UNDEFINED = 12,
    ARGUMENT_LUAREF = 13,
    ARGUMENT_JSVALUE = 14,
    ARGUMENT_LONGINTEGER = 15,
    ARGUMENT_DOUBLE = 16,
    ARGUMENT_ARRAY = 17,
    ARGUMENT_MAP = 18,
    ARGUMENT_FUNCTION = 19,
    ARGUMENT_SQREF = 20,
    ARGUMENT_BYTES = 21,
    ARGUMENT_TYPE_COUNT = 22,
};

// "ARGUMENT_BOOLEAN", ... as creation failures print them; "unknown" past the table.
const char* GetArgumentTypeEnumName(uint8_t type);
// "boolean", "string", "number", "element", ... as users see them; "unknown" past the table.
const char* GetArgumentTypeName(uint8_t type);

// Resolves network ids into replicated objects (the object manager implements it).
// Containers hand their context to every value they read.
class IArgumentContext
{
public:
    // The replicated object with this network id, or null (no reference is taken).
    virtual CBaseObject* FindObjectByNetworkId(int32_t networkId) = 0;
    // The current network id of a replicated object (-1 when it has none).
    virtual int32_t GetNetworkId(CBaseObject* pObject) = 0;

protected:
    ~IArgumentContext() = default;
};

// Base of every value. On its own it is the payload-less nil or undefined value;
// the language bindings derive their reference kinds (Lua, JavaScript, Squirrel)
// from it and override Clone.
class CArgument : public CRefCounted
{
public:
    explicit CArgument(uint8_t type = ARGUMENT_NIL) : m_Type(type) {}

    // Payload only: the type id is read and written by the container.
    virtual bool Read(Stream* pStream);
    // Encoded payload size in bytes; false for kinds that cannot be encoded.
    virtual bool GetSize(uint64_t& size) const;
    virtual bool Write(Stream* pStream) const;
    // A new value with its own reference: containers deep-copied, objects and
    // functions shared. Null when the value cannot be copied.
    virtual TRef<CArgument> Clone() const;

    // A new empty value of an id that can be read from a stream, or null for the
    // ids that cannot (reserved ids, element and instance references, the
    // language references and anything past the table).
    static TRef<CArgument> Create(uint8_t type);

    uint8_t GetType() const { return m_Type; }
    IArgumentContext* GetContext() const { return m_pContext; }
    void SetContext(IArgumentContext* pContext) { m_pContext = pContext; }

    bool IsNil() const { return m_Type == ARGUMENT_NIL; }
    bool IsUndefined() const { return m_Type == ARGUMENT_UNDEFINED; }
    bool IsBoolean() const { return m_Type == ARGUMENT_BOOLEAN; }
    bool IsString() const { return m_Type == ARGUMENT_STRING; }
    bool IsNumber() const
    {
        return m_Type == ARGUMENT_INTEGER || m_Type == ARGUMENT_FLOAT || m_Type == ARGUMENT_LONGINTEGER ||
               m_Type == ARGUMENT_DOUBLE;
    }
    bool IsVector2D() const { return m_Type == ARGUMENT_VECTOR2D; }
    bool IsVector3D() const { return m_Type == ARGUMENT_VECTOR3D; }
    bool IsMatrix4x4() const { return m_Type == ARGUMENT_MATRIX4X4; }
    bool IsObject() const { return m_Type == ARGUMENT_NETOBJECT || m_Type == ARGUMENT_OBJECT; }
    bool IsFunction() const { return m_Type == ARGUMENT_FUNCTION; }
    bool IsArray() const { return m_Type == ARGUMENT_ARRAY; }
    bool IsMap() const { return m_Type == ARGUMENT_MAP; }
    bool IsBytes() const { return m_Type == ARGUMENT_BYTES; }

    // Checked conversions: a value of another kind fails the assertion named after
    // the check ("IsBoolean()", "IsNumber()", ...) and leaves the output untouched
    // (the result is false). Floats convert to integers by truncation toward zero.
    bool ToBoolean() const;
    bool ToString(std::string_view& text) const;
    bool ToNumber(int32_t& value) const;  // 64-bit integers keep their low 32 bits
    bool ToNumber(uint32_t& value) const; // floats go through a 64-bit truncation
    bool ToNumber(int64_t& value) const;
    bool ToNumber(uint64_t& value) const; // floats of 2^63 and above keep the top bit
    bool ToNumber(float& value) const;
    bool ToNumber(double& value) const;
    bool ToVector2D(Vector2D& value) const;
    bool ToVector3D(Vector3D& value) const;
    bool ToMatrix4x4(Matrix4x4& value) const;
    // The referenced object of an element or instance value (no reference taken).
    CBaseObject* ToObject() const;
    // The same, when the object's class is pClass or derives from it; else null.
    CBaseObject* ToObject(const ReflectedClass* pClass) const;
    // The callable of a function value (no reference taken).
    CFunction* ToFunction() const;

protected:
    // A new value of kind T built from the arguments, sharing this value's context.
    template <class T, class... Args> TRef<CArgument> MakeCopy(Args&&... args) const
    {
        TRef<CArgument> copy = MakeRef<T>(std::forward<Args>(args)...);
        copy->SetContext(m_pContext);
        return copy;
    }

private:
    IArgumentContext* m_pContext = nullptr;
    uint8_t m_Type;
};

// A fixed-size payload written and read raw, little-endian, in storage order.
template <class T, uint8_t TYPE> class TArgumentValue final : public CArgument
{
public:
    static constexpr uint8_t TYPE_ID = TYPE;

    explicit TArgumentValue(const T& value = T()) : CArgument(TYPE), m_Value(value) {}

    bool Read(Stream* pStream) override { return pStream->Read(&m_Value, sizeof(T)) == sizeof(T); }
    bool GetSize(uint64_t& size) const override
    {
        size = sizeof(T);
        return true;
    }
    bool Write(Stream* pStream) const override { return pStream->Write(&m_Value, sizeof(T)) == sizeof(T); }
    TRef<CArgument> Clone() const override { return MakeCopy<TArgumentValue>(m_Value); }

    const T& GetValue() const { return m_Value; }
    void SetValue(const T& value) { m_Value = value; }

private:
    T m_Value;
};

using CArgumentInteger = TArgumentValue<int32_t, ARGUMENT_INTEGER>;
using CArgumentLongInteger = TArgumentValue<int64_t, ARGUMENT_LONGINTEGER>;
using CArgumentFloat = TArgumentValue<float, ARGUMENT_FLOAT>;
using CArgumentDouble = TArgumentValue<double, ARGUMENT_DOUBLE>;
using CArgumentVector2D = TArgumentValue<Vector2D, ARGUMENT_VECTOR2D>;
using CArgumentVector3D = TArgumentValue<Vector3D, ARGUMENT_VECTOR3D>;
using CArgumentMatrix4x4 = TArgumentValue<Matrix4x4, ARGUMENT_MATRIX4X4>;

// One byte 0 or 1; any non-zero byte reads as true.
class CArgumentBoolean final : public CArgument
{
public:
    explicit CArgumentBoolean(bool value = false) : CArgument(ARGUMENT_BOOLEAN), m_bValue(value) {}

    bool Read(Stream* pStream) override;
    bool GetSize(uint64_t& size) const override;
    bool Write(Stream* pStream) const override;
    TRef<CArgument> Clone() const override;

    bool GetValue() const { return m_bValue; }

private:
    bool m_bValue;
};

// UTF-8 text (invalid sequences are replaced on construction, so the size is exact).
class CArgumentString final : public CArgument
{
public:
    explicit CArgumentString(std::string_view text = {});

    bool Read(Stream* pStream) override;
    bool GetSize(uint64_t& size) const override;
    bool Write(Stream* pStream) const override;
    TRef<CArgument> Clone() const override;

    const std::string& GetText() const { return m_Text; }

private:
    std::string m_Text;
};

// A byte buffer: varint length, then the bytes.
class CArgumentBytes final : public CArgument
{
public:
    CArgumentBytes() : CArgument(ARGUMENT_BYTES) {}
    CArgumentBytes(const void* pData, size_t size);

    bool Read(Stream* pStream) override;
    bool GetSize(uint64_t& size) const override;
    bool Write(Stream* pStream) const override;
    TRef<CArgument> Clone() const override;

    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// A replicated element: its network id (4 bytes on the wire) and a strong
// reference to the object, resolved through the context when read.
class CArgumentNetObject final : public CArgument
{
public:
    CArgumentNetObject() : CArgument(ARGUMENT_NETOBJECT) {}
    CArgumentNetObject(int32_t networkId, CBaseObject* pObject);

    bool Read(Stream* pStream) override;
    bool GetSize(uint64_t& size) const override;
    // The object's current network id when the value holds one, else the stored id.
    bool Write(Stream* pStream) const override;
    TRef<CArgument> Clone() const override;

    int32_t GetNetworkId() const { return m_NetworkId; }
    CBaseObject* GetObject() const { return m_pObject.Get(); }

private:
    int32_t m_NetworkId = -1;
    TRef<CBaseObject> m_pObject;
};

// A scriptable object held by reference; it has no encoding.
class CArgumentObject final : public CArgument
{
public:
    explicit CArgumentObject(CBaseObject* pObject);

    bool Read(Stream* pStream) override;
    bool GetSize(uint64_t& size) const override;
    bool Write(Stream* pStream) const override;
    TRef<CArgument> Clone() const override;

    CBaseObject* GetObject() const { return m_pObject.Get(); }

private:
    TRef<CBaseObject> m_pObject;
};

// A callable held by reference. Nothing is written; reading yields an empty function.
class CArgumentFunction final : public CArgument
{
public:
    explicit CArgumentFunction(CFunction* pFunction = nullptr);

    bool Read(Stream* pStream) override;
    TRef<CArgument> Clone() const override;

    CFunction* GetFunction() const { return m_pFunction.Get(); }

private:
    TRef<CFunction> m_pFunction;
};

// An ordered list of owned values: a count byte, then each value's type id and payload.
class CArgumentArray : public CArgument
{
public:
    // The count byte bounds what can be written; longer arrays refuse to encode.
    static constexpr size_t MAX_ENCODED_COUNT = 255;

    // Bounds for reading values that come from outside.
    struct SReadLimits
    {
        // Containers inside each other, this array counting as the first.
        int maxDepth;
        // Values at every depth, the containers included.
        size_t maxValues;
    };

    CArgumentArray() : CArgument(ARGUMENT_ARRAY) {}

    bool Read(Stream* pStream) override;
    // Read within the limits (the depth never beyond what Read allows), stopping
    // where a limit is passed rather than reading on. Logs nothing: false puts the
    // reason in failure, for the caller to report once with what it knows.
    bool ReadWithin(Stream* pStream, const SReadLimits& limits, std::string& failure);
    bool GetSize(uint64_t& size) const override;
    bool Write(Stream* pStream) const override;
    TRef<CArgument> Clone() const override;

    size_t GetCount() const { return m_Elements.size(); }
    // The element at the index, or null past the end.
    CArgument* Get(size_t index) const { return index < m_Elements.size() ? m_Elements[index].Get() : nullptr; }
    const std::vector<TRef<CArgument>>& GetElements() const { return m_Elements; }

    void Append(TRef<CArgument> value) { m_Elements.push_back(std::move(value)); }
    // Appends a copy (undefined when the value cannot be copied).
    void AppendClone(const CArgument* pValue);
    void AppendNull();
    void AppendUndefined();
    void AppendBoolean(bool value);
    void AppendString(std::string_view text);
    void AppendInteger(int32_t value);
    void AppendLongInteger(int64_t value);
    void AppendFloat(float value);
    void AppendDouble(double value);
    void AppendBytes(const void* pData, size_t size);
    void AppendVector2D(const Vector2D& value);
    void AppendVector3D(const Vector3D& value);
    void AppendMatrix4x4(const Matrix4x4& value);
    // The object's own value (element or instance); null for no object.
    void AppendObject(CBaseObject* pObject);
    // Appends every element to the target and leaves this array empty.
    void MoveTo(CArgumentArray& target);
    void Clear() { m_Elements.clear(); }
    // Exchanges the elements with the list (with its storage), so a caller that
    // reuses arrays can take elements over without touching their counts.
    void SwapElements(std::vector<TRef<CArgument>>& elements) { m_Elements.swap(elements); }
    void Reserve(size_t count) { m_Elements.reserve(count); }

private:
    std::vector<TRef<CArgument>> m_Elements;
};

class CValuePool;

// The result list of a call: the first value pushed is the result. Engines that
// reuse their call states give it their value pool, so a number result reuses a
// value an earlier call gave back.
class CReturnValue final : public CArgumentArray
{
public:
    CReturnValue() { Reserve(1); }

    // The result, or null when none was pushed.
    CArgument* GetResult() const { return Get(0); }

    void SetValuePool(CValuePool* pPool) { m_pPool = pPool; }
    // The array's number producers, drawing from the pool when there is one.
    void AppendInteger(int32_t value);
    void AppendLongInteger(int64_t value);
    void AppendDouble(double value);

private:
    CValuePool* m_pPool = nullptr;
};

// Values keyed by exact (case-sensitive) UTF-8 text: a varint count, then per entry
// the value's type id, the key as a string and the value's payload.
class CArgumentMap final : public CArgument
{
    struct KeyHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

public:
    using Entries = std::unordered_map<std::string, TRef<CArgument>, KeyHash, std::equal_to<>>;

    CArgumentMap() : CArgument(ARGUMENT_MAP) {}

    bool Read(Stream* pStream) override;
    bool GetSize(uint64_t& size) const override;
    bool Write(Stream* pStream) const override;
    TRef<CArgument> Clone() const override;

    // Stores the value under the key, replacing (and releasing) a different value
    // there; a null value removes the key. Keys are kept as valid UTF-8.
    void Set(std::string_view key, TRef<CArgument> value);
    bool Remove(std::string_view key);
    // The value under the key, or null.
    CArgument* Get(std::string_view key) const;
    void Clear() { m_Entries.clear(); }
    void Reserve(size_t count) { m_Entries.reserve(count); }

    size_t GetCount() const { return m_Entries.size(); }
    const Entries& GetEntries() const { return m_Entries; }

private:
    Entries m_Entries;
};

} // namespace Tessel3D
