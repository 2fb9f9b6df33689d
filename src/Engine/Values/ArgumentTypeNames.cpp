/*
 * Maps each argument type id to two names. The enumerator's name is used in read failure messages,
 * and the other name is the one scripts see.
 */
#include "Engine/Arguments.h"

namespace Tessel3D
{

namespace
{

struct TypeNames
{
    const char* enumName;
    const char* name;
};

// The table is indexed by type id, so rows must stay in enumerator order. Both integer kinds show
// as "integer" and both floating kinds as "number".
constexpr TypeNames TYPE_NAMES[ARGUMENT_TYPE_COUNT] = {
    {"ARGUMENT_NIL", "null"},
    {"ARGUMENT_BOOLEAN", "boolean"},
    {"ARGUMENT_STRING", "string"},
    {"ARGUMENT_TABLE", "table"},
    {"ARGUMENT_INTEGER", "integer"},
    {"ARGUMENT_FLOAT", "number"},
    {"ARGUMENT_NETOBJECT", "element"},
    {"ARGUMENT_OBJECT", "instance"},
    {"ARGUMENT_VECTOR2D", "Vector2D"},
    {"ARGUMENT_VECTOR3D", "Vector3D"},
    {"ARGUMENT_VECTOR4D", "Vector4D"},
    {"ARGUMENT_MATRIX4X4", "Matrix4x4"},
    {"ARGUMENT_UNDEFINED", "undefined"},
    {"ARGUMENT_LUAREF", "luaref"},
    {"ARGUMENT_JSVALUE", "jsvalue"},
    {"ARGUMENT_LONGINTEGER", "integer"},
    {"ARGUMENT_DOUBLE", "number"},
    {"ARGUMENT_ARRAY", "array"},
    {"ARGUMENT_MAP", "map"},
    {"ARGUMENT_FUNCTION", "function"},
    {"ARGUMENT_SQREF", "sqref"},
    {"ARGUMENT_BYTES", "bytes"},
};

} // namespace

const char* GetArgumentTypeEnumName(uint8_t type)
{
    // Ids at or past ARGUMENT_TYPE_COUNT, such as an unknown byte from a stream, give "unknown"
    // instead of indexing past the table.
    return type < ARGUMENT_TYPE_COUNT ? TYPE_NAMES[type].enumName : "unknown";
}

const char* GetArgumentTypeName(uint8_t type)
{
    return type < ARGUMENT_TYPE_COUNT ? TYPE_NAMES[type].name : "unknown";
}

} // namespace Tessel3D
