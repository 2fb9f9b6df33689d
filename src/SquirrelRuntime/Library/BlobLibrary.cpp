/*
 * Implements the blob class, a script class whose instances carry a CBlobStream of bytes, and five
 * global helpers that reinterpret or byte-swap 16-bit and 32-bit values. Most methods first check
 * this through BlobOfThis or BlobInstance, which raise an error on a mismatch. Only constructor
 * and _cloned attach a new stream, to an instance that may not have one yet. _get, _set and _nexti
 * let scripts index and iterate the bytes. RegisterBlobLibrary builds the class from BLOB_METHODS,
 * stores it under "blob", and then adds BLOB_FUNCTIONS to the same table.
 */
#include "Library/BlobLibrary.h"

#include "Library/NativeHelpers.h"
#include "Library/Stream.h"
#include "Library/StreamObjects.h"
#include "Objects/Class.h"
#include "Objects/ThreadState.h"

#include <cstring>

namespace Tessel3D::Squirrel
{

namespace
{

// The stream attached to this, looked up under the blob type tag; callers treat null as an error
// that is already raised.
CBlobStream* BlobOfThis(CNativeCall& call)
{
    return static_cast<CBlobStream*>(StreamOfThis(call, &BLOB_TYPE_TAG));
}

// An instance of blob (or of a derived class) that may have no stream yet, as
// while it is constructed or cloned; null with the error raised otherwise.
CInstance* BlobInstance(CNativeCall& call, uint32_t index)
{
    auto* pInstance = static_cast<CInstance*>(call.GetArgument(index).m_pObject);
    if (pInstance->HasTypeTag(&BLOB_TYPE_TAG))
        return pInstance;
    call.ThrowError(u"the object is not a blob");
    return nullptr;
}

// blob([size]): size zero bytes.
ENativeResult Construct(CNativeCall& call)
{
    CInstance* pThis = BlobInstance(call, 1);
    if (!pThis)
        return ENativeResult::Error;
    // A missing size means an empty blob: blob(4) gets four bytes, blob() none.
    int64_t size = HasArgument(call, 2) ? IntegerArgument(call, 2) : 0;
    if (size < 0)
        return call.ThrowError(u"the size cannot be negative");
    // Negative sizes were rejected above, so the size_t conversion keeps the value.
    std::unique_ptr<CBlobStream> pStream = CBlobStream::New(call.GetThread().Machine().Memory(), size_t(size));
    if (!pStream)
        return ReturnOutOfMemory(call);
    // release() hands the stream to the instance, so the unique_ptr no longer deletes it.
    AttachStream(*pThis, pStream.release());
    return call.ReturnNull();
}

// Shared body of swap2 and swap4; width is the group size in bytes passed to SwapGroups.
ENativeResult Swap(CNativeCall& call, size_t width)
{
    CBlobStream* pBlob = BlobOfThis(call);
    if (!pBlob)
        return ENativeResult::Error;
    pBlob->SwapGroups(width);
    return call.ReturnNull();
}

ENativeResult Swap2(CNativeCall& call)
{
    return Swap(call, 2);
}

ENativeResult Swap4(CNativeCall& call)
{
    return Swap(call, 4);
}

// The byte a key names; false with the error raised otherwise. Keys that are no
// integers throw null, so indexing reports the missing index.
bool ByteIndex(CNativeCall& call, CBlobStream& blob, size_t& index)
{
    // Argument 1 is this and argument 2 the key.
    const SValue& key = call.GetArgument(2);
    if (key.m_Tag != ETag::Integer)
        return call.Throw(SValue()), false;
    // The sign check comes before the unsigned compare, so with a length of 4 the keys 0 to 3 pass
    // and both 4 and -1 are rejected.
    if (key.m_Integer < 0 || uint64_t(key.m_Integer) >= blob.Length())
        return call.ThrowError(u"index out of range"), false;
    index = size_t(key.m_Integer);
    return true;
}

ENativeResult GetByte(CNativeCall& call)
{
    CBlobStream* pBlob = BlobOfThis(call);
    size_t index;
    if (!pBlob || !ByteIndex(call, *pBlob, index))
        return ENativeResult::Error;
    return call.Return(SValue::FromInteger(pBlob->Data()[index]));
}

ENativeResult SetByte(CNativeCall& call)
{
    CBlobStream* pBlob = BlobOfThis(call);
    size_t index;
    if (!pBlob || !ByteIndex(call, *pBlob, index))
        return ENativeResult::Error;
    // Only the low 8 bits are stored: 257 becomes 1 and -1 becomes 255. The value returned is the
    // argument as given, not the stored byte.
    pBlob->Data()[index] = uint8_t(IntegerArgument(call, 3));
    return call.Return(call.GetArgument(3));
}

// _nexti(previous index): the next byte's index, null after the last.
ENativeResult NextIndex(CNativeCall& call)
{
    CBlobStream* pBlob = BlobOfThis(call);
    if (!pBlob)
        return ENativeResult::Error;
    const SValue& previous = call.GetArgument(2);
    // Unsigned, so no previous index can overflow; a negative one ends the loop.
    uint64_t next = previous.m_Tag == ETag::Integer ? uint64_t(previous.m_Integer) + 1 : 0;
    // Example: with a length of 3, a null previous gives 0, and a previous of 2 gives 3, which
    // returns null and ends the iteration.
    if (next >= pBlob->Length())
        return call.ReturnNull();
    return call.Return(SValue::FromInteger(int64_t(next)));
}

// _cloned(original): a clone starts without a stream; it gets a copy of the bytes.
ENativeResult Cloned(CNativeCall& call)
{
    CInstance* pThis = BlobInstance(call, 1);
    // The original is checked only when this passed, so at most one error is raised.
    CInstance* pOriginal = pThis ? BlobInstance(call, 2) : nullptr;
    if (!pOriginal)
        return ENativeResult::Error;
    auto* pSource = static_cast<CBlobStream*>(pOriginal->m_pUserPointer);
    // An instance of blob may still lack a stream, as one being built, so the user pointer is
    // checked as well.
    if (!pSource)
        return call.ThrowError(u"the object is not a blob");
    std::unique_ptr<CBlobStream> pCopy = CBlobStream::New(call.GetThread().Machine().Memory(), pSource->Length());
    if (!pCopy)
        return ReturnOutOfMemory(call);
    // For a zero-length source the copy is skipped, so Data() is not touched.
    if (pSource->Length())
        std::memcpy(pCopy->Data(), pSource->Data(), pSource->Length());
    // The copy also takes over the original's position.
    pCopy->Seek(pSource->Position());
    AttachStream(*pThis, pCopy.release());
    return call.ReturnNull();
}

const SNativeEntry BLOB_METHODS[] = {
    {"constructor", &Construct, -1, "xn"}, {"swap2", &Swap2, 1, "x"},    {"swap4", &Swap4, 1, "x"},
    {"_get", &GetByte, 2, "x."},           {"_set", &SetByte, 3, "x.n"}, {"_nexti", &NextIndex, 2, "x."},
    {"_cloned", &Cloned, 2, "xx"},
};

// Reinterprets the bits of value as To through memcpy; the static_assert limits it to types of the
// same size, such as float and uint32_t.
template <typename To, typename From> To Bits(From value)
{
    static_assert(sizeof(To) == sizeof(From));
    To result;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

ENativeResult CastIntegerToFloat(CNativeCall& call)
{
    // Only the low 32 bits of the integer are used: 0x3F800000 gives 1.0.
    return call.Return(SValue::FromFloat(Bits<float>(uint32_t(IntegerArgument(call, 2)))));
}

ENativeResult CastFloatToInteger(CNativeCall& call)
{
    // The float's bit pattern read as a signed 32-bit integer: 1.0 gives 1065353216, and -0.0
    // gives -2147483648.
    return call.Return(SValue::FromInteger(Bits<int32_t>(FloatArgument(call, 2))));
}

ENativeResult SwapBytes2(CNativeCall& call)
{
    auto bits = uint16_t(IntegerArgument(call, 2));
    // Swaps the low 16 bits and sign-extends the result: 0x1234 gives 0x3412, and 0x00FF gives
    // 0xFF00, returned as -256.
    return call.Return(SValue::FromInteger(int16_t(uint16_t(bits << 8 | bits >> 8))));
}

ENativeResult SwapBytes4(CNativeCall& call)
{
    auto bits = uint32_t(IntegerArgument(call, 2));
    // The swapped word is read as signed, so 0x000000FF returns -16777216.
    return call.Return(SValue::FromInteger(int32_t(__builtin_bswap32(bits))));
}

ENativeResult SwapFloat(CNativeCall& call)
{
    // The float's bits are swapped as one 32-bit word and then read back as a float.
    return call.Return(SValue::FromFloat(Bits<float>(__builtin_bswap32(Bits<uint32_t>(FloatArgument(call, 2))))));
}

const SNativeEntry BLOB_FUNCTIONS[] = {
    {"casti2f", &CastIntegerToFloat, 2, ".i"}, {"castf2i", &CastFloatToInteger, 2, ".n"},
    {"swap2", &SwapBytes2, 2, ".i"},           {"swap4", &SwapBytes4, 2, ".i"},
    {"swapfloat", &SwapFloat, 2, ".n"},
};

} // namespace

bool RegisterBlobLibrary(CThread& thread, CTable& table)
{
    CClass* pClass = NewStreamClass(thread, BLOB_TYPE_TAG, "blob", BLOB_METHODS);
    if (!pClass)
        return false;
    // The reference from NewStreamClass is released on both paths, and the functions are
    // registered only when the class was.
    bool bDone = RegisterValue(thread, table, "blob", MakeValue(pClass));
    thread.Machine().Release(pClass);
    return bDone && RegisterFunctions(thread, table, BLOB_FUNCTIONS);
}

} // namespace Tessel3D::Squirrel
