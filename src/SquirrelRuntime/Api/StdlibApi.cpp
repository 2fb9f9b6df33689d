// The standard libraries' registration through the native API.

#include "Api/MachineState.h"
#include "Library/BlobLibrary.h"
#include "Library/IoLibrary.h"
#include "Library/StandardLibraries.h"
#include "Library/Stream.h"
#include "Library/StringLibrary.h"
#include "Objects/Class.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "SquirrelRuntime/SqStdlib.h"

#include <cstring>

namespace Tessel3D::Squirrel::Api
{

namespace
{

// Checks for a live table before passing the underlying table to the library's registration
// function.
template <bool (*REGISTER)(CThread&, CTable&)> bool RegisterInto(CThread& thread, const CHandle& table)
{
    if (table.GetType() != EType::Table || !table.IsLive())
        return false;
    return REGISTER(thread, *static_cast<CTable*>(View(table).m_pObject));
}

} // namespace

bool RegisterBaseLibrary(CThread& thread, const CHandle& table)
{
    return RegisterInto<Squirrel::RegisterBaseLibrary>(thread, table);
}

bool RegisterMathLibrary(CThread& thread, const CHandle& table)
{
    return RegisterInto<Squirrel::RegisterMathLibrary>(thread, table);
}

bool RegisterSystemLibrary(CThread& thread, const CHandle& table)
{
    return RegisterInto<Squirrel::RegisterSystemLibrary>(thread, table);
}

bool RegisterBlobLibrary(CThread& thread, const CHandle& table)
{
    return RegisterInto<Squirrel::RegisterBlobLibrary>(thread, table);
}

bool RegisterIoLibrary(CThread& thread, const CHandle& table)
{
    return RegisterInto<Squirrel::RegisterIoLibrary>(thread, table);
}

bool RegisterStringLibrary(CThread& thread, const CHandle& table)
{
    return RegisterInto<Squirrel::RegisterStringLibrary>(thread, table);
}

bool IsBlob(const CHandle& value)
{
    if (value.GetType() != EType::Instance || !value.IsLive())
        return false;
    const auto& instance = *static_cast<CInstance*>(View(value).m_pObject);
    // A blob needs both the blob type tag and a user pointer already set.
    return instance.HasTypeTag(&BLOB_TYPE_TAG) && instance.m_pUserPointer;
}

std::span<uint8_t> GetBlob(const CHandle& value)
{
    if (!IsBlob(value))
        return {};
    // The span points into the stream's buffer and stays valid only while the blob lives and is
    // not resized.
    auto& blob = *static_cast<CBlobStream*>(static_cast<CInstance*>(View(value).m_pObject)->m_pUserPointer);
    return {blob.Data(), blob.Length()};
}

CHandle CreateBlob(CThread& thread, std::span<const uint8_t> bytes)
{
    SMachineState& state = StateOf(thread.Machine());
    // The class is looked up directly in the main thread's root table, even when thread is another
    // thread.
    CHandle blobClass = RawGet(GetRootTable(*state.m_pMainThread), MakeString(state.m_pLink, u"blob"));
    CHandle size = MakeInteger(int64_t(bytes.size()));
    CHandle blob;
    // Builds the blob by calling the class with the byte count as its only argument and a null
    // this.
    if (blobClass.GetType() != EType::Class || !Call(thread, blobClass, {}, {&size, 1}, &blob))
        return {};
    std::span<uint8_t> data = GetBlob(blob);
    // If the constructed blob's length differs from the requested one, for example 0 instead of
    // 16, the result is null.
    if (data.size() != bytes.size())
        return {};
    // Skips memcpy for empty input, so no pointer from an empty span is passed to it.
    if (!bytes.empty())
        std::memcpy(data.data(), bytes.data(), bytes.size());
    return blob;
}

} // namespace Tessel3D::Squirrel::Api
