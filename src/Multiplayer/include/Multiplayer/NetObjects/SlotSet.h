#pragma once
// A set of element table slots as one bit per slot: which slots are taken, which
// elements a client has. Walked in slot order, so whatever is built from a walk
// (a batch of records) comes out in table order.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace Tessel3D
{

template <size_t SLOTS> class TSlotSet
{
public:
    static constexpr size_t NONE = SLOTS;

    bool Test(size_t slot) const { return (m_Words[slot / 64] >> (slot % 64)) & 1; }
    void Set(size_t slot) { m_Words[slot / 64] |= uint64_t(1) << (slot % 64); }
    void Clear(size_t slot) { m_Words[slot / 64] &= ~(uint64_t(1) << (slot % 64)); }
    void ClearAll() { m_Words.fill(0); }

    // The lowest slot not in the set, or NONE.
    size_t FindFirstClear() const
    {
        for (size_t word = 0; word < WORDS; ++word)
        {
            if (~m_Words[word])
                return word * 64 + std::countr_one(m_Words[word]);
        }
        return NONE;
    }

    // Calls visit(slot) for every slot in the set, in slot order. Slots cleared by
    // visit are not visited later; slots set by it behind the walk are.
    template <class Visit> void ForEach(Visit&& visit) const
    {
        for (size_t word = 0; word < WORDS; ++word)
        {
            for (uint64_t bits = m_Words[word]; bits;)
            {
                size_t slot = word * 64 + std::countr_zero(bits);
                visit(slot);
                // Re-read: visit may have changed the set.
                bits = m_Words[word] & ~((uint64_t(2) << (slot % 64)) - 1);
            }
        }
    }

private:
    static constexpr size_t WORDS = SLOTS / 64;
    static_assert(SLOTS % 64 == 0);

    std::array<uint64_t, WORDS> m_Words{};
};

} // namespace Tessel3D
