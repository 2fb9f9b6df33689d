/*
 * Builds the script classes whose instances carry a native CStream behind their user pointer, and
 * the methods every such class shares. NewStreamClass makes a base-less class, tags it, sets the
 * release hook that deletes the stream, then adds STREAM_METHODS, the caller's own methods and a
 * _typeof closure; any failure releases the class and yields null. AttachStream later puts a
 * stream behind an instance. Each method first reaches its stream through StreamOfThis (or
 * StreamForAccess, which also checks the direction), so a wrong object or a closed file raises an
 * error before any stream call. readn and writen move fixed-width little-endian numbers; readblob
 * and writeblob copy bytes to and from blob instances.
 */
#include "Library/StreamObjects.h"

#include "Library/NativeHelpers.h"
#include "Library/Stream.h"
#include "Objects/Class.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/Values.h"

#include "Engine/Text.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace Tessel3D::Squirrel
{

namespace
{

// Adds the entries to the class as methods; false over the memory limit.
bool AddMethods(CThread& thread, CClass& cls, std::span<const SNativeEntry> entries)
{
    // The entries are first registered into a scratch table, then each slot is copied into the
    // class; the scratch table is released whether or not every copy succeeded.
    CMachine& machine = thread.Machine();
    CTable* pMethods = CTable::New(machine);
    if (!pMethods)
        return false;
    bool bDone = RegisterFunctions(thread, *pMethods, entries);
    uint64_t state = 0;
    SValue lastKey;
    // The walk stops at the first member the class refuses, and bDone then carries that failure
    // out.
    while (bDone)
    {
        // Next resumes after lastKey, so lastKey must be advanced on every pass or the walk
        // repeats the same slot.
        std::optional<uint32_t> next = pMethods->Next(state, lastKey);
        if (!next)
            break;
        const CTable::SEntry& entry = pMethods->Entry(*next);
        bDone = cls.SetMember(machine, entry.m_Key, entry.m_Value, SValue(), false, false) == EMemberResult::Done;
        lastKey = entry.m_Key;
    }
    machine.Release(pMethods);
    return bDone;
}

// _typeof of a stream class: free variable 0 is the name.
ENativeResult TypeOfStream(CNativeCall& call)
{
    return call.Return(call.GetFreeVariable(0));
}

// Gives the class a _typeof member whose closure carries the type name as free variable 0, which
// TypeOfStream returns; false if any allocation or the member store fails.
bool AddTypeOf(CMachine& machine, CClass& cls, const char* pTypeName)
{
    CString* pName = CString::New(machine, Utf8ToUtf16(pTypeName));
    if (!pName)
        return false;
    SValue name = MakeValue(pName);
    CNativeClosure* pTypeOf = CNativeClosure::New(machine, &TypeOfStream, u"_typeof", {&name, 1});
    // The local reference to the name is dropped once the closure has been made from it.
    machine.Release(name);
    CString* pKey = pTypeOf ? CString::New(machine, u"_typeof") : nullptr;
    // pKey is only tried when the closure exists, so a null pTypeOf short-circuits to false here.
    bool bDone = pKey && cls.SetMember(machine, MakeValue(pKey), MakeValue(pTypeOf), SValue(), false, false) ==
                             EMemberResult::Done;
    if (pKey)
        machine.Release(pKey);
    if (pTypeOf)
        machine.Release(pTypeOf);
    return bDone;
}

ENativeResult Eos(CNativeCall& call)
{
    CStream* pStream = StreamOfThis(call);
    if (!pStream)
        return ENativeResult::Error;
    // An empty stream (position 0, length 0) is already at its end.
    return call.Return(SValue::FromBool(pStream->Position() >= pStream->Length()));
}

ENativeResult Flush(CNativeCall& call)
{
    CStream* pStream = StreamOfThis(call);
    if (!pStream)
        return ENativeResult::Error;
    pStream->Flush();
    return call.Return(SValue::FromBool(true));
}

ENativeResult Len(CNativeCall& call)
{
    CStream* pStream = StreamOfThis(call);
    if (!pStream)
        return ENativeResult::Error;
    return call.Return(SValue::FromInteger(int64_t(pStream->Length())));
}

ENativeResult Tell(CNativeCall& call)
{
    CStream* pStream = StreamOfThis(call);
    if (!pStream)
        return ENativeResult::Error;
    return call.Return(SValue::FromInteger(int64_t(pStream->Position())));
}

ENativeResult Seek(CNativeCall& call)
{
    CStream* pStream = StreamOfThis(call);
    if (!pStream)
        return ENativeResult::Error;
    if (!pStream->CanSeek())
        return call.ThrowError(u"the stream cannot seek");
    // The origin defaults to 'b' (from the beginning) when the third argument is absent.
    int64_t offset = IntegerArgument(call, 2);
    int64_t origin = HasArgument(call, 3) ? IntegerArgument(call, 3) : 'b';
    auto length = int64_t(pStream->Length());
    int64_t base;
    switch (origin)
    {
    case 'b':
        base = 0;
        break;
    case 'c':
        base = int64_t(pStream->Position());
        break;
    case 'e':
        base = length;
        break;
    default:
        return call.ThrowError(u"invalid seek origin");
    }
    // base and length are at most the memory limit, so only offset can be extreme.
    if (offset < -base || offset > length - base)
        return call.ThrowError(u"seek out of range");
    pStream->Seek(size_t(base + offset));
    return call.ReturnNull();
}

ENativeResult Resize(CNativeCall& call)
{
    CStream* pStream = StreamOfThis(call);
    if (!pStream)
        return ENativeResult::Error;
    if (!pStream->CanSeek())
        return call.ThrowError(u"the stream cannot resize");
    int64_t size = IntegerArgument(call, 2);
    if (size < 0)
        return call.ThrowError(u"the size cannot be negative");
    // Resize only fails for memory, so a false result is reported as out of memory rather than as
    // a range error.
    if (!pStream->Resize(size_t(size)))
        return ReturnOutOfMemory(call);
    return call.ReturnNull();
}

// The byte count of a number type code, 0 for an unknown one.
size_t NumberSize(int64_t type)
{
    // Lower and upper pairs share a width: 'l'/'d' 8 bytes, 'i'/'f' 4, 's'/'w' 2, 'c'/'b' 1;
    // DecodeNumber treats 'w' and 'b' as the unsigned ones.
    switch (type)
    {
    case 'l':
    case 'd':
        return 8;
    case 'i':
    case 'f':
        return 4;
    case 's':
    case 'w':
        return 2;
    case 'c':
    case 'b':
        return 1;
    default:
        return 0;
    }
}

int64_t SignExtend(uint64_t bits, size_t bytes)
{
    // Moves the top byte of the value to bit 63 and shifts back arithmetically; for 2 bytes,
    // 0xFFFF shifts by 48 and returns -1, and for 8 bytes the shift is 0 and nothing changes.
    unsigned shift = unsigned(64 - 8 * bytes);
    return int64_t(bits << shift) >> shift;
}

SValue DecodeNumber(int64_t type, uint64_t bits)
{
    switch (type)
    {
    case 'f':
    {
        float value;
        auto low = uint32_t(bits);
        std::memcpy(&value, &low, sizeof(value));
        return SValue::FromFloat(value);
    }
    case 'd':
    {
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        // A double is read at full width, then narrowed to the float that script values hold.
        return SValue::FromFloat(float(value));
    }
    case 'w':
    case 'b':
        // 'w' and 'b' are zero-extended: a byte 0xFF reads as 255, while 'c' gives -1.
        return SValue::FromInteger(int64_t(bits));
    default:
        return SValue::FromInteger(SignExtend(bits, NumberSize(type)));
    }
}

uint64_t EncodeNumber(int64_t type, const SValue& value)
{
    if (type == 'f')
    {
        float number = value.m_Tag == ETag::Float ? value.m_Float : float(value.m_Integer);
        uint32_t bits;
        std::memcpy(&bits, &number, sizeof(bits));
        return bits;
    }
    if (type == 'd')
    {
        double number = value.m_Tag == ETag::Float ? double(value.m_Float) : double(value.m_Integer);
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof(bits));
        return bits;
    }
    // Integers are encoded whole and WriteN keeps only the low m_Size bytes, so writen(300, 'b')
    // stores 0x2C.
    return uint64_t(value.m_Tag == ETag::Float ? FloatToInteger(value.m_Float) : value.m_Integer);
}

enum class EAccess : uint8_t
{
    Read,
    Write,
};

// A stream this can read from or write to; null with the error raised otherwise.
// Reading a stream that only writes finds it at its end.
CStream* StreamForAccess(CNativeCall& call, EAccess access)
{
    CStream* pStream = StreamOfThis(call);
    // A null stream passes straight through, since StreamOfThis has already raised its error.
    if (!pStream || (access == EAccess::Read ? pStream->CanRead() : pStream->CanWrite()))
        return pStream;
    call.ThrowError(access == EAccess::Read ? u"not enough data in the stream" : u"the stream cannot be written");
    return nullptr;
}

// What readn and writen work with: the stream, the number type and its width.
struct SNumberAccess
{
    CStream* m_pStream;
    int64_t m_Type;
    size_t m_Size;
};

// The access of readn or writen, with the type at typeIndex; empty with the
// error raised when the stream or the type does not fit.
std::optional<SNumberAccess> NumberAccess(CNativeCall& call, EAccess access, uint32_t typeIndex)
{
    CStream* pStream = StreamForAccess(call, access);
    if (!pStream)
        return std::nullopt;
    int64_t type = IntegerArgument(call, typeIndex);
    size_t size = NumberSize(type);
    if (size == 0)
    {
        call.ThrowError(u"invalid number type");
        return std::nullopt;
    }
    // typeIndex differs because readn takes the type as argument 2, while writen takes the value
    // there and the type as argument 3.
    return SNumberAccess{pStream, type, size};
}

ENativeResult ReadN(CNativeCall& call)
{
    std::optional<SNumberAccess> number = NumberAccess(call, EAccess::Read, 2);
    if (!number)
        return ENativeResult::Error;
    uint8_t bytes[8];
    if (!number->m_pStream->Read(bytes, number->m_Size))
        return call.ThrowError(u"not enough data in the stream");
    uint64_t bits = 0;
    // Bytes are little-endian: {0x34, 0x12} read as 's' assemble to 0x1234.
    for (size_t at = 0; at < number->m_Size; ++at)
        bits |= uint64_t(bytes[at]) << (8 * at);
    return call.Return(DecodeNumber(number->m_Type, bits));
}

ENativeResult WriteN(CNativeCall& call)
{
    std::optional<SNumberAccess> number = NumberAccess(call, EAccess::Write, 3);
    if (!number)
        return ENativeResult::Error;
    uint64_t bits = EncodeNumber(number->m_Type, call.GetArgument(2));
    uint8_t bytes[8];
    for (size_t at = 0; at < number->m_Size; ++at)
        bytes[at] = uint8_t(bits >> (8 * at));
    if (!number->m_pStream->Write(bytes, number->m_Size))
        return ReturnOutOfMemory(call);
    return call.ReturnNull();
}

// A new blob of the class with size zero bytes, positioned at 0; null over the limit.
CInstance* NewBlob(CThread& thread, CClass& blobClass, size_t size)
{
    CMachine& machine = thread.Machine();
    std::unique_ptr<CBlobStream> pStream = CBlobStream::New(machine.Memory(), size);
    CInstance* pBlob = pStream ? CInstance::New(machine, blobClass) : nullptr;
    if (pBlob)
        AttachStream(*pBlob, pStream.release());
    return pBlob;
}

ENativeResult ReadBlob(CNativeCall& call)
{
    CStream* pStream = StreamForAccess(call, EAccess::Read);
    if (!pStream)
        return ENativeResult::Error;
    int64_t requested = IntegerArgument(call, 2);
    if (requested < 0)
        return call.ThrowError(u"the size cannot be negative");
    // Position never exceeds length, so this subtraction does not wrap.
    size_t available = pStream->Length() - pStream->Position();
    // A request past the end is cut short: 10 bytes at position 7 and readblob(5) give a 3-byte
    // blob.
    size_t count = std::min(size_t(requested), available);
    // Only a positive request with nothing left fails; readblob(0) returns an empty blob.
    if (count == 0 && requested > 0)
        return call.ThrowError(u"not enough data in the stream");
    // Only blobs can be read, so this is a blob. The piece is a plain blob, of the
    // class at the root of this one's chain, even when this is of a derived class.
    CClass* pBlobClass = &static_cast<CInstance*>(call.GetArgument(1).m_pObject)->Class();
    while (pBlobClass->Base())
        pBlobClass = pBlobClass->Base();
    CInstance* pBlob = NewBlob(call.GetThread(), *pBlobClass, count);
    if (pBlob)
        pStream->Read(static_cast<CBlobStream*>(pBlob->m_pUserPointer)->Data(), count);
    return ReturnNew(call, pBlob);
}

ENativeResult WriteBlob(CNativeCall& call)
{
    CStream* pStream = StreamForAccess(call, EAccess::Write);
    if (!pStream)
        return ENativeResult::Error;
    const SValue& source = call.GetArgument(2);
    auto* pSource = static_cast<CInstance*>(source.m_pObject);
    if (!pSource->HasTypeTag(&BLOB_TYPE_TAG) || !pSource->m_pUserPointer)
        return call.ThrowError(u"the value is not a blob");
    auto& bytes = *static_cast<CBlobStream*>(pSource->m_pUserPointer);
    if (!pStream->Write(bytes.Data(), bytes.Length()))
        return ReturnOutOfMemory(call);
    return call.ReturnNull();
}

// Each entry names the script method, its function, an argument count and a type mask; seek alone
// has a negative count, matching its optional origin.
const SNativeEntry STREAM_METHODS[] = {
    {"eos", &Eos, 1, "x"},
    {"flush", &Flush, 1, "x"},
    {"len", &Len, 1, "x"},
    {"tell", &Tell, 1, "x"},
    {"seek", &Seek, -2, "xnn"},
    {"resize", &Resize, 2, "xn"},
    {"readn", &ReadN, 2, "xn"},
    {"writen", &WriteN, 3, "xnn"},
    {"readblob", &ReadBlob, 2, "xn"},
    {"writeblob", &WriteBlob, 2, "xx"},
};

} // namespace

CClass* NewStreamClass(CThread& thread, const char& typeTag, const char* pTypeName,
                       std::span<const SNativeEntry> ownMethods)
{
    CMachine& machine = thread.Machine();
    CClass* pClass = CClass::New(machine, nullptr);
    if (!pClass)
        return nullptr;
    // The tag is compared by address, so the caller's char must outlive the class.
    pClass->m_pTypeTag = const_cast<char*>(&typeTag);
    pClass->m_pReleaseHook = &CStream::Delete;
    // Shared methods go in before the class's own, then _typeof; the && chain stops at the first
    // failure.
    if (AddMethods(thread, *pClass, STREAM_METHODS) && AddMethods(thread, *pClass, ownMethods) &&
        AddTypeOf(machine, *pClass, pTypeName))
        return pClass;
    machine.Release(pClass);
    return nullptr;
}

void AttachStream(CInstance& instance, CStream* pStream)
{
    // Any stream already attached is deleted first, so attaching twice does not leak the earlier
    // one.
    delete static_cast<CStream*>(instance.m_pUserPointer);
    instance.m_pUserPointer = pStream;
    instance.m_pReleaseHook = &CStream::Delete;
}

CStream* StreamOfThis(CNativeCall& call, const char* pTypeTag)
{
    const SValue& self = call.GetArgument(1);
    auto* pInstance = self.m_Tag == ETag::Instance ? static_cast<CInstance*>(self.m_pObject) : nullptr;
    // With no tag given, either a blob or a file instance qualifies.
    bool bStream =
        pInstance && (pTypeTag ? pInstance->HasTypeTag(pTypeTag)
                               : pInstance->HasTypeTag(&BLOB_TYPE_TAG) || pInstance->HasTypeTag(&FILE_TYPE_TAG));
    if (!bStream || !pInstance->m_pUserPointer)
    {
        // Only a request for the blob tag gets the blob-specific message; every other failure says
        // stream.
        call.ThrowError(pTypeTag == &BLOB_TYPE_TAG ? u"the object is not a blob" : u"the object is not a stream");
        return nullptr;
    }
    auto* pStream = static_cast<CStream*>(pInstance->m_pUserPointer);
    // A closed stream is refused here, so the methods never reach it.
    if (pStream->IsClosed())
    {
        call.ThrowError(u"the file is closed");
        return nullptr;
    }
    return pStream;
}

} // namespace Tessel3D::Squirrel
