/*
 * Makes an empty value for a type id so that a reader can fill it in. Create covers the kinds that
 * have an encoding here. CreateForReading adds network element references and gives the new value
 * its context, which element references use to find their object.
 */
#include "Engine/Arguments.h"
#include "Values/ArgumentReading.h"

namespace Tessel3D
{

TRef<CArgument> CArgument::Create(uint8_t type)
{
    switch (type)
    {
    case ARGUMENT_NIL:
    case ARGUMENT_UNDEFINED:
        return MakeRef<CArgument>(type);
    case ARGUMENT_BOOLEAN:
        return MakeRef<CArgumentBoolean>();
    case ARGUMENT_STRING:
        return MakeRef<CArgumentString>();
    case ARGUMENT_INTEGER:
        return MakeRef<CArgumentInteger>();
    case ARGUMENT_FLOAT:
        return MakeRef<CArgumentFloat>();
    case ARGUMENT_VECTOR2D:
        return MakeRef<CArgumentVector2D>();
    case ARGUMENT_VECTOR3D:
        return MakeRef<CArgumentVector3D>();
    case ARGUMENT_MATRIX4X4:
        return MakeRef<CArgumentMatrix4x4>();
    case ARGUMENT_LONGINTEGER:
        return MakeRef<CArgumentLongInteger>();
    case ARGUMENT_DOUBLE:
        return MakeRef<CArgumentDouble>();
    case ARGUMENT_ARRAY:
        return MakeRef<CArgumentArray>();
    case ARGUMENT_MAP:
        return MakeRef<CArgumentMap>();
    case ARGUMENT_FUNCTION:
        return MakeRef<CArgumentFunction>();
    case ARGUMENT_BYTES:
        return MakeRef<CArgumentBytes>();
    // Ids with no case here, including instances and the script reference kinds, give null; the
    // readers report that as a failed create.
    default:
        return nullptr;
    }
}

TRef<CArgument> CreateForReading(uint8_t type, IArgumentContext* pContext)
{
    // Element references are made only on this path; Create returns null for that id.
    TRef<CArgument> value = type == ARGUMENT_NETOBJECT ? MakeRef<CArgumentNetObject>() : CArgument::Create(type);
    if (value)
        value->SetContext(pContext);
    return value;
}

} // namespace Tessel3D
