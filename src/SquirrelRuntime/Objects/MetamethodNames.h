/*
 * Maps each metamethod to the member name it is looked up by. METAMETHOD_NAMES is indexed by the
 * enum's value, so its order must match EMetamethod's order entry for entry.
 */
#pragma once
// The metamethods and the member names they go by.

#include <cstdint>
#include <string_view>

namespace Tessel3D::Squirrel
{

enum class EMetamethod : uint8_t
{
    Get,
    Set,
    NewSlot,
    DelSlot,
    Add,
    Sub,
    Mul,
    Div,
    Modulo,
    Unm,
    TypeOf,
    Cmp,
    Call,
    Cloned,
    NextI,
    ToString,
    Inherited,
    NewMember,
    // Count is not a metamethod; it gives the size of the name table.
    Count,
};

constexpr size_t METAMETHOD_COUNT = size_t(EMetamethod::Count);

constexpr std::u16string_view METAMETHOD_NAMES[METAMETHOD_COUNT] = {
    u"_get", u"_set",    u"_newslot", u"_delslot", u"_add",    u"_sub",   u"_mul",      u"_div",       u"_modulo",
    u"_unm", u"_typeof", u"_cmp",     u"_call",    u"_cloned", u"_nexti", u"_tostring", u"_inherited", u"_newmember",
};

inline std::u16string_view MetamethodName(EMetamethod metamethod)
{
    // No range check: metamethod must be below Count.
    return METAMETHOD_NAMES[size_t(metamethod)];
}

} // namespace Tessel3D::Squirrel
