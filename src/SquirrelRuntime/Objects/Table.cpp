/*
 * A hash table keyed by script values, built from an entry vector and an index. New entries are
 * appended to m_Entries in insertion order. Removal turns an entry into a tombstone with a null
 * key, which stays in place until a rehash compacts the vector. m_Index has twice as many slots as
 * there can be entries and maps hashes to entry numbers by linear probing. m_Epoch counts
 * rehashes, so Next can tell when entry numbers have moved.
 */
#include "Objects/Table.h"

#include "Objects/Machine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <utility>

namespace Tessel3D::Squirrel
{

namespace
{

// Marks an index slot that never held an entry, where probing stops. The slot of a removed entry
// keeps its number, so probe chains that pass through it stay intact.
constexpr uint32_t EMPTY_SLOT = UINT32_MAX;
// The capacity an empty table first grows to in NewSlot.
constexpr uint32_t MIN_CAPACITY = 4;
// The index holds twice as many slots, and its slots must stay below EMPTY_SLOT.
constexpr uint32_t MAX_CAPACITY = 1u << 30;

// Folds the high bits into the low ones, because only the low bits, masked by the index size,
// choose a slot.
uint32_t Mix(uint64_t bits)
{
    bits ^= bits >> 33;
    bits *= 0xFF51AFD7ED558CCDull;
    bits ^= bits >> 33;
    return uint32_t(bits);
}

[[gnu::always_inline]] inline uint32_t HashKey(const SValue& key)
{
    switch (key.m_Tag)
    {
    case ETag::Bool:
        return Mix(key.m_Bool);
    case ETag::Integer:
        return Mix(uint64_t(key.m_Integer));
    case ETag::Float:
        // -0.0 == 0.0, so both must land on one hash.
        return Mix(key.m_Float == 0.0f ? 0 : std::bit_cast<uint32_t>(key.m_Float));
    case ETag::UserPointer:
        return Mix(reinterpret_cast<uintptr_t>(key.m_pUserPointer));
    case ETag::String:
        return static_cast<const CString*>(key.m_pObject)->Hash();
    default:
        return Mix(reinterpret_cast<uintptr_t>(key.m_pObject));
    }
}

} // namespace

// Floats compare by value, so -0.0 and 0.0 are one key, and a NaN matches nothing.
bool CTable::SameKey(const SValue& a, const SValue& b)
{
    if (a.m_Tag != b.m_Tag)
        return false;
    switch (a.m_Tag)
    {
    case ETag::Null: // tombstones match nothing
        return false;
    case ETag::Bool:
        return a.m_Bool == b.m_Bool;
    case ETag::Integer:
        return a.m_Integer == b.m_Integer;
    case ETag::Float:
        return a.m_Float == b.m_Float;
    case ETag::UserPointer:
        return a.m_pUserPointer == b.m_pUserPointer;
    case ETag::String:
        return CString::Equal(*static_cast<const CString*>(a.m_pObject), *static_cast<const CString*>(b.m_pObject));
    default:
        return a.m_pObject == b.m_pObject;
    }
}

CTable* CTable::New(CMachine& machine, uint32_t capacityHint)
{
    void* pMemory = machine.Memory().Allocate(sizeof(CTable));
    if (!pMemory)
        return nullptr;
    CTable* pTable = new (pMemory) CTable(machine);
    // The hint is clamped and rounded up to a power of two, which the index mask needs. A hint of
    // 5 gives 8 entries and 16 index slots. A hint of zero leaves the storage empty until the
    // first NewSlot.
    if (capacityHint != 0 && !pTable->Rehash(machine, std::bit_ceil(std::min(capacityHint, MAX_CAPACITY))))
    {
        Free(machine, pTable);
        return nullptr;
    }
    return pTable;
}

void CTable::Free(CMachine& machine, CTable* pTable)
{
    pTable->ReleaseReferences(machine);
    // Gives back what Rehash took, measured from the capacities before the vectors are destroyed.
    machine.Memory().Give(pTable->StorageBytes());
    pTable->~CTable();
    machine.Memory().Free(pTable, sizeof(CTable));
}

void CTable::ReleaseReferences(CMachine& machine)
{
    // Entries become tombstones, so the table stays consistent while releasing
    // runs other objects' destruction.
    for (SEntry& entry : m_Entries)
    {
        machine.Release(std::exchange(entry.m_Key, SValue()));
        machine.Release(std::exchange(entry.m_Value, SValue()));
    }
    m_Count = 0;
    if (CTable* pDelegate = std::exchange(m_pDelegate, nullptr))
        machine.Release(pDelegate);
}

CTable* CTable::Clone(CMachine& machine) const
{
    // Sized for the live entries only; tombstones are not copied.
    CTable* pCopy = New(machine, m_Count);
    if (!pCopy)
        return nullptr;
    for (const SEntry& entry : m_Entries)
    {
        // NewSlot adds the copy's own references. On failure, the partial copy is released
        // together with them.
        if (!entry.m_Key.IsNull() && pCopy->NewSlot(machine, entry.m_Key, entry.m_Value) != ESlotResult::Done)
        {
            machine.Release(pCopy);
            return nullptr;
        }
    }
    // The delegate is shared, with one more reference, not copied.
    pCopy->SetDelegate(machine, m_pDelegate);
    return pCopy;
}

const SValue* CTable::Get(const SValue& key) const
{
    std::optional<uint32_t> number = Find(key);
    // The pointer points into m_Entries and stays valid only until a NewSlot rehashes and replaces
    // the vector.
    return number ? &m_Entries[*number].m_Value : nullptr;
}

bool CTable::Set(CMachine& machine, const SValue& key, const SValue& value)
{
    std::optional<uint32_t> number = Find(key);
    if (!number)
        return false;
    // Only an existing key is updated. A false result leaves the table unchanged, so NewSlot can
    // add the key.
    machine.Assign(m_Entries[*number].m_Value, value);
    return true;
}

ESlotResult CTable::NewSlot(CMachine& machine, SValue key, SValue value)
{
    if (key.IsNull())
        return ESlotResult::NullKey;
    // A NaN key could never be found again, because it equals nothing.
    if (key.m_Tag == ETag::Float && std::isnan(key.m_Float))
        return ESlotResult::NaNKey;
    if (Set(machine, key, value))
        return ESlotResult::Done;
    uint32_t capacity = uint32_t(m_Entries.capacity());
    // push_back happens only below the reserved capacity, so m_Entries is reallocated only in
    // Rehash. For example, capacity 8 with 3 live entries is rebuilt at 8, which drops 5
    // tombstones; with 4 live entries it doubles to 16.
    if (m_Entries.size() == capacity)
    {
        // Full of entries: grow, or only drop the tombstones when they are half.
        uint32_t wanted = capacity;
        if (m_Count >= capacity / 2)
        {
            if (capacity >= MAX_CAPACITY)
                return ESlotResult::OutOfMemory;
            wanted = std::max(MIN_CAPACITY, capacity * 2);
        }
        if (!Rehash(machine, wanted))
            return ESlotResult::OutOfMemory;
    }
    // The table owns one reference to each key and each value.
    AddRef(key);
    AddRef(value);
    m_Entries.push_back({key, value});
    IndexEntry(uint32_t(m_Entries.size() - 1));
    ++m_Count;
    return ESlotResult::Done;
}

bool CTable::Remove(CMachine& machine, const SValue& key, SValue& removedValue)
{
    std::optional<uint32_t> number = Find(key);
    if (!number)
        return false;
    SEntry& entry = m_Entries[*number];
    // The key's reference is released here. The value's reference passes to removedValue, and the
    // caller is responsible for it.
    SValue removedKey = entry.m_Key;
    removedValue = entry.m_Value;
    // The entry becomes a tombstone; its index slot still names it, so lookups probe past it.
    entry = SEntry();
    --m_Count;
    machine.Release(removedKey);
    return true;
}

void CTable::SetDelegate(CMachine& machine, CTable* pDelegate)
{
    // The new delegate is counted before the old one is released, so setting the same delegate
    // again cannot free it.
    if (pDelegate)
        ++pDelegate->m_RefCount;
    CTable* pOld = m_pDelegate;
    m_pDelegate = pDelegate;
    if (pOld)
        machine.Release(pOld);
}

// The low half of state holds the position after the last returned entry, and the high half holds
// m_Epoch; 0 starts the walk. For example, returning entry 3 stores 4 together with the epoch.
std::optional<uint32_t> CTable::Next(uint64_t& state, const SValue& lastKey) const
{
    uint32_t position = uint32_t(state);
    // After a rehash has moved the entries, the walk resumes after lastKey's new position. If
    // lastKey was removed, iteration ends.
    if (position != 0 && uint32_t(state >> 32) != m_Epoch)
    {
        std::optional<uint32_t> found = Find(lastKey);
        if (!found)
            return std::nullopt;
        position = *found + 1;
    }
    for (; position < m_Entries.size(); ++position)
    {
        if (!m_Entries[position].m_Key.IsNull())
        {
            state = uint64_t(position + 1) | uint64_t(m_Epoch) << 32;
            return position;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> CTable::Find(const SValue& key) const
{
    // No slot has a null key, and tombstones have one.
    if (m_Index.empty() || key.IsNull())
        return std::nullopt;
    uint32_t mask = uint32_t(m_Index.size() - 1);
    // The index size is a power of two, so masking wraps the probe. Because the index is at most
    // half full, an empty slot is always reached.
    for (uint32_t slot = HashKey(key) & mask;; slot = (slot + 1) & mask)
    {
        uint32_t number = m_Index[slot];
        if (number == EMPTY_SLOT)
            return std::nullopt;
        // The same bits are the same key: the same string object, integer or pointer.
        const SValue& entryKey = m_Entries[number].m_Key;
        // Otherwise SameKey decides, as for two long strings that are separate objects with equal
        // units.
        if ((entryKey.m_Tag == key.m_Tag && entryKey.m_Integer == key.m_Integer) || SameKey(entryKey, key))
            return number;
    }
}

bool CTable::Rehash(CMachine& machine, uint32_t capacity)
{
    CMemory& memory = machine.Memory();
    // The new storage is taken first, so a refusal leaves the table as it was. The old size is
    // given back only once the rebuild goes ahead.
    if (!memory.Take(size_t(capacity) * (sizeof(SEntry) + 2 * sizeof(uint32_t))))
        return false;
    std::vector<SEntry> entries;
    entries.reserve(capacity);
    // Tombstones are dropped here, which renumbers the live entries.
    std::copy_if(m_Entries.begin(), m_Entries.end(), std::back_inserter(entries),
                 [](const SEntry& entry) { return !entry.m_Key.IsNull(); });
    memory.Give(StorageBytes());
    m_Entries = std::move(entries);
    m_Index = std::vector<uint32_t>(size_t(capacity) * 2, EMPTY_SLOT);
    for (uint32_t number = 0; number < m_Entries.size(); ++number)
        IndexEntry(number);
    // Tells Next that the positions it saved are stale.
    ++m_Epoch;
    return true;
}

void CTable::IndexEntry(uint32_t number)
{
    uint32_t mask = uint32_t(m_Index.size() - 1);
    uint32_t slot = HashKey(m_Entries[number].m_Key) & mask;
    // Probes to the first empty slot without comparing keys, since the entry's key is new to the
    // index.
    while (m_Index[slot] != EMPTY_SLOT)
        slot = (slot + 1) & mask;
    m_Index[slot] = number;
}

size_t CTable::StorageBytes() const
{
    // Counts the reserved capacity, matching the amount Rehash took.
    return m_Entries.capacity() * sizeof(SEntry) + m_Index.size() * sizeof(uint32_t);
}

} // namespace Tessel3D::Squirrel
