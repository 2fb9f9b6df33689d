#pragma once
// The element types of the game. A type is a bit set: every kind carries the bits
// of its ancestors, and an element is of type T when it has all bits of T. Every
// kind has bit 2, the transformable bit (it has a position).

#include "Engine/Defines.h"

#include <cstdint>

constexpr uint32_t ELEMENT_ELEMENT = 0;
constexpr uint32_t ELEMENT_TRANSFORMABLE = 2;
constexpr uint32_t ELEMENT_ENTITY = 6;
constexpr uint32_t ELEMENT_PHYSICAL = 14;
constexpr uint32_t ELEMENT_PED = 30;
constexpr uint32_t ELEMENT_PLAYER = 94;
constexpr uint32_t ELEMENT_VEHICLE = 142;
constexpr uint32_t ELEMENT_BLIP = 258;
constexpr uint32_t ELEMENT_OBJECT = 526;
constexpr uint32_t ELEMENT_BUILDING = 1030;
constexpr uint32_t ELEMENT_TRAIN = 2190;
constexpr uint32_t ELEMENT_PICKUP = 4098;
constexpr uint32_t ELEMENT_MARKER = 8194;
constexpr uint32_t ELEMENT_DUMMY = 16386;

// The script constants of the types; markers have none.
inline constexpr Tessel3D::SNamedValue ELEMENT_TYPE_DEFINES[] = {
    {"ELEMENT_ELEMENT", ELEMENT_ELEMENT}, {"ELEMENT_TRANSFORMABLE", ELEMENT_TRANSFORMABLE},
    {"ELEMENT_ENTITY", ELEMENT_ENTITY},   {"ELEMENT_PHYSICAL", ELEMENT_PHYSICAL},
    {"ELEMENT_PED", ELEMENT_PED},         {"ELEMENT_PLAYER", ELEMENT_PLAYER},
    {"ELEMENT_VEHICLE", ELEMENT_VEHICLE}, {"ELEMENT_BLIP", ELEMENT_BLIP},
    {"ELEMENT_OBJECT", ELEMENT_OBJECT},   {"ELEMENT_BUILDING", ELEMENT_BUILDING},
    {"ELEMENT_TRAIN", ELEMENT_TRAIN},     {"ELEMENT_PICKUP", ELEMENT_PICKUP},
    {"ELEMENT_DUMMY", ELEMENT_DUMMY},
};
