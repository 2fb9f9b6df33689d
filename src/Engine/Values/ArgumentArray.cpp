/*
 * Reads, sizes, writes, clones and builds arrays of dynamic values. The wire form is one count
 * byte, then each element's type byte followed by its own encoding. Read and Write follow that
 * order, and GetSize adds up the same parts without writing anything. Read builds the elements in
 * a local vector and moves them in only at the end. ReadWithin wraps Read in a bounded read that
 * keeps the failure reason instead of logging it. The Append helpers wrap a plain value in the
 * matching argument kind, and CReturnValue takes its numbers from its pool when it has one.
 */
#include "Engine/Arguments.h"
#include "Engine/ValuePool.h"
#include "Values/ArgumentReading.h"

namespace Tessel3D
{

// On failure the array is left empty.
bool CArgumentArray::Read(Stream* pStream)
{
    Clear();
    // The guard must outlive the whole loop, because nested containers read by value->Read see
    // this level's depth. When this is the outermost guard, it also resets the value count and the
    // reported flag.
    CNestingGuard nesting;
    uint8_t count;
    if (!nesting.Entered() || !ReadValue(pStream, count))
        return false;
    std::vector<TRef<CArgument>> elements;
    elements.reserve(count);
    // The index starts at 1 so that failure messages read as "Argument 1 of 3".
    for (unsigned i = 1; i <= count; ++i)
    {
        uint8_t type;
        if (!ReadValue(pStream, type))
            return false;
        // The value is counted before it is created, so a bounded read stops at its value limit
        // without reading any part of the extra value.
        if (!CountValueRead())
            return false;
        TRef<CArgument> value = CreateForReading(type, GetContext());
        if (!value)
        {
            ReportReadFailure("CArgument::Create(%s) - Failed. (Argument %u of %u)", GetArgumentTypeEnumName(type), i,
                              count);
            return false;
        }
        if (!value->Read(pStream))
        {
            ReportReadFailure("CArgument::Create(%s)->Read(pStream) - Failed. (Argument %u of %u)",
                              GetArgumentTypeEnumName(type), i, count);
            return false;
        }
        elements.push_back(std::move(value));
    }
    // Only a complete read replaces the elements; every earlier return leaves the array as Clear
    // made it.
    m_Elements = std::move(elements);
    return true;
}

bool CArgumentArray::ReadWithin(Stream* pStream, const SReadLimits& limits, std::string& failure)
{
    // The bounds apply only during this call. The constructor clears failure, so any reason found
    // in it afterwards came from this read.
    CBoundedRead bounds(limits, failure);
    if (Read(pStream))
        return true;
    // The failures nobody reports are reads past the end.
    if (failure.empty())
        failure = "CArgument - The data ends early";
    return false;
}

bool CArgumentArray::GetSize(uint64_t& size) const
{
    // An array that Write would refuse cannot be sized either.
    if (m_Elements.size() > MAX_ENCODED_COUNT)
        return false;
    // One byte for the count, then one type byte plus the element's size for each element; two
    // booleans give 1 + (1 + 1) + (1 + 1) = 5.
    uint64_t total = 1;
    for (const TRef<CArgument>& element : m_Elements)
    {
        uint64_t elementSize;
        if (!element->GetSize(elementSize))
            return false;
        total += 1 + elementSize;
    }
    size = total;
    return true;
}

// An array longer than the count byte can say is refused rather than written with
// a count that disagrees with the elements after it.
bool CArgumentArray::Write(Stream* pStream) const
{
    if (m_Elements.size() > MAX_ENCODED_COUNT || !WriteValue(pStream, static_cast<uint8_t>(m_Elements.size())))
        return false;
    for (const TRef<CArgument>& element : m_Elements)
    {
        // The type byte precedes each element, which is the order Read expects.
        if (!WriteValue(pStream, element->GetType()) || !element->Write(pStream))
            return false;
    }
    return true;
}

TRef<CArgument> CArgumentArray::Clone() const
{
    TRef<CArgument> copy = MakeCopy<CArgumentArray>();
    auto* pCopy = static_cast<CArgumentArray*>(copy.Get());
    // Elements are cloned one by one, so the copy shares no element with this array.
    pCopy->Reserve(m_Elements.size());
    for (const TRef<CArgument>& element : m_Elements)
        pCopy->AppendClone(element.Get());
    return copy;
}

void CArgumentArray::AppendClone(const CArgument* pValue)
{
    // A null pointer or a failed clone still adds an element, an undefined one, so positions in
    // the copy keep matching the source.
    TRef<CArgument> copy = pValue ? pValue->Clone() : nullptr;
    if (copy)
        Append(std::move(copy));
    else
        AppendUndefined();
}

void CArgumentArray::AppendNull()
{
    Append(MakeRef<CArgument>(ARGUMENT_NIL));
}

void CArgumentArray::AppendUndefined()
{
    Append(MakeRef<CArgument>(ARGUMENT_UNDEFINED));
}

void CArgumentArray::AppendBoolean(bool value)
{
    Append(MakeRef<CArgumentBoolean>(value));
}

void CArgumentArray::AppendString(std::string_view text)
{
    Append(MakeRef<CArgumentString>(text));
}

void CArgumentArray::AppendInteger(int32_t value)
{
    Append(MakeRef<CArgumentInteger>(value));
}

void CArgumentArray::AppendLongInteger(int64_t value)
{
    Append(MakeRef<CArgumentLongInteger>(value));
}

void CReturnValue::AppendInteger(int32_t value)
{
    // Uses m_pPool when it is set; otherwise a fresh integer is made, as the base array does.
    Append(m_pPool ? m_pPool->MakeInteger(value) : MakeRef<CArgumentInteger>(value));
}

void CReturnValue::AppendLongInteger(int64_t value)
{
    Append(m_pPool ? m_pPool->MakeLongInteger(value) : MakeRef<CArgumentLongInteger>(value));
}

void CReturnValue::AppendDouble(double value)
{
    Append(m_pPool ? m_pPool->MakeDouble(value) : MakeRef<CArgumentDouble>(value));
}

void CArgumentArray::AppendFloat(float value)
{
    Append(MakeRef<CArgumentFloat>(value));
}

void CArgumentArray::AppendDouble(double value)
{
    Append(MakeRef<CArgumentDouble>(value));
}

void CArgumentArray::AppendBytes(const void* pData, size_t size)
{
    Append(MakeRef<CArgumentBytes>(pData, size));
}

void CArgumentArray::AppendVector2D(const Vector2D& value)
{
    Append(MakeRef<CArgumentVector2D>(value));
}

void CArgumentArray::AppendVector3D(const Vector3D& value)
{
    Append(MakeRef<CArgumentVector3D>(value));
}

void CArgumentArray::AppendMatrix4x4(const Matrix4x4& value)
{
    Append(MakeRef<CArgumentMatrix4x4>(value));
}

void CArgumentArray::AppendObject(CBaseObject* pObject)
{
    // CreateArgument returns a raw new object, which Adopt takes over; a null object or a null
    // result appends nil instead.
    TRef<CArgument> value = pObject ? TRef<CArgument>::Adopt(pObject->CreateArgument()) : nullptr;
    if (value)
        Append(std::move(value));
    else
        AppendNull();
}

void CArgumentArray::MoveTo(CArgumentArray& target)
{
    // Moving into itself would append its own elements while iterating and then clear them all, so
    // this case does nothing.
    if (&target == this)
        return;
    // Elements are added after the target's own, and clear then drops the moved-from references.
    for (TRef<CArgument>& element : m_Elements)
        target.m_Elements.push_back(std::move(element));
    m_Elements.clear();
}

} // namespace Tessel3D
