#pragma once
// Tables: an insertion-ordered hash. The entries are a dense array of key/value
// pairs in the order they were added, found through a power-of-two index of entry
// numbers (open addressing, linear probing). A removed entry stays as a tombstone
// with a null key until the next rehash, so removing never moves an entry.
//
// Keys are any value but null; NaN is refused as well. Keys are equal when their
// kinds and values are: 1 and 1.0 are different keys, -0.0 and 0.0 the same one.

#include "Objects/Collectable.h"

#include <optional>
#include <span>
#include <vector>

namespace Tessel3D::Squirrel
{

enum class ESlotResult : uint8_t
{
    Done,
    NullKey,
    NaNKey,
    OutOfMemory,
};

class CTable : public SCollectable
{
public:
    struct SEntry
    {
        SValue m_Key; // null in a tombstone
        SValue m_Value;
    };

    // An empty table with room for capacityHint slots before its first growth; the
    // caller owns one reference. Null when the memory limit refuses it.
    static CTable* New(CMachine& machine, uint32_t capacityHint = 0);
    static void Free(CMachine& machine, CTable* pTable);
    // A new table with the same slots in the same order and the same delegate; the
    // values are shared, not copied. Null when the memory limit refuses it.
    CTable* Clone(CMachine& machine) const;

    uint32_t Count() const { return m_Count; }
    // The value under key, or null when the table has no such slot.
    const SValue* Get(const SValue& key) const;
    // Sets an existing slot; false when there is none.
    bool Set(CMachine& machine, const SValue& key, const SValue& value);
    // Sets the slot, creating it when it is missing. Refused growth leaves the
    // table unchanged. Key and value are copies: they may come from this table's
    // own entries, which a growth moves.
    ESlotResult NewSlot(CMachine& machine, SValue key, SValue value);
    // Removes the slot and hands its value, with its reference, to removedValue;
    // false when there is no such slot.
    bool Remove(CMachine& machine, const SValue& key, SValue& removedValue);

    // Keys are the same when kind and value are; a null key (a tombstone) matches nothing.
    static bool SameKey(const SValue& a, const SValue& b);

    CTable* Delegate() const { return m_pDelegate; }
    void SetDelegate(CMachine& machine, CTable* pDelegate);

    // Iteration in insertion order. state starts at 0; each step gives the number
    // of the next live entry, or nothing at the end. A rehash (caused by adding
    // slots) moves entries and advances the epoch; the next step then finds
    // lastKey, the key the previous step gave, again and goes on after it, or ends
    // when that key is gone. Removing entries during the loop is always safe.
    std::optional<uint32_t> Next(uint64_t& state, const SValue& lastKey) const;
    const SEntry& Entry(uint32_t number) const { return m_Entries[number]; }
    uint32_t Epoch() const { return m_Epoch; }

    // Every entry, tombstones included, for the collector's traversal.
    std::span<const SEntry> Entries() const { return m_Entries; }
    // Drops every key, value and the delegate, leaving an empty table; the
    // collector breaks cycles among garbage with it.
    void ReleaseReferences(CMachine& machine);

private:
    explicit CTable(CMachine& machine) : SCollectable(machine, ETag::Table) {}

    std::optional<uint32_t> Find(const SValue& key) const;
    // Rebuilds the entries without tombstones and the index, for capacity entries.
    bool Rehash(CMachine& machine, uint32_t capacity);
    void IndexEntry(uint32_t number);
    size_t StorageBytes() const;

    std::vector<SEntry> m_Entries;
    std::vector<uint32_t> m_Index; // twice the entries' capacity, so probes end
    uint32_t m_Count = 0;          // live entries
    uint32_t m_Epoch = 0;
    CTable* m_pDelegate = nullptr;
};

} // namespace Tessel3D::Squirrel
