#pragma once
// Entries looked up by name without regard to case (the HashName key of the name)
// and walked in the order they were added: events, commands and resources, whose
// order the documentation and the resource commands show.

#include "Engine/Stream.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tessel3D
{

// Holder is an owning pointer type (std::unique_ptr, std::shared_ptr, TRef).
template <class Holder> class TNameMap
{
public:
    using Pointer = decltype(&*std::declval<const Holder&>());

    // The entry of that name, or null.
    Pointer Find(std::string_view name) const
    {
        auto it = m_Positions.find(HashName(name));
        return it == m_Positions.end() ? nullptr : &*m_Entries[it->second];
    }

    // A holder of its own on the entry of that name (copyable holders only), or an
    // empty one.
    Holder Share(std::string_view name) const
    {
        auto it = m_Positions.find(HashName(name));
        return it == m_Positions.end() ? Holder() : m_Entries[it->second];
    }

    // Appends the entry; false (and the holder left alone) when the name is taken.
    bool Add(std::string_view name, Holder& holder)
    {
        uint32_t key = HashName(name);
        if (!m_Positions.emplace(key, m_Entries.size()).second)
            return false;
        m_Keys.push_back(key);
        m_Entries.push_back(std::move(holder));
        return true;
    }

    // Takes the entry out and hands it back; an empty holder when there is none.
    Holder Remove(std::string_view name)
    {
        auto it = m_Positions.find(HashName(name));
        if (it == m_Positions.end())
            return Holder();
        size_t position = it->second;
        Holder removed = std::move(m_Entries[position]);
        m_Positions.erase(it);
        m_Entries.erase(m_Entries.begin() + position);
        m_Keys.erase(m_Keys.begin() + position);
        for (size_t i = position; i < m_Keys.size(); ++i)
            m_Positions[m_Keys[i]] = i;
        return removed;
    }

    // Empties the map first, then destroys the entries in order, so that their
    // destructors find the map consistent.
    void Clear()
    {
        std::vector<Holder> entries = std::move(m_Entries);
        m_Entries.clear();
        m_Positions.clear();
        m_Keys.clear();
    }

    size_t GetCount() const { return m_Entries.size(); }
    // In the order they were added.
    const std::vector<Holder>& GetEntries() const { return m_Entries; }

private:
    std::vector<Holder> m_Entries;
    std::vector<uint32_t> m_Keys; // parallel to m_Entries
    std::unordered_map<uint32_t, size_t> m_Positions;
};

} // namespace Tessel3D
