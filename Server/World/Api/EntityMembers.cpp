/*
 * Attaches script properties to the Entity and Physical classes. Each property is a getter and
 * setter pair built from the MemberHelpers templates around one accessor of the server element.
 * After that it calls the vehicle, ped and client registrars in turn. Each class pointer in
 * game.m_Classes is dereferenced without a check, so those classes must exist before this runs.
 */
#include "World/Api/EntityMembers.h"

#include "World/Api/MemberHelpers.h"

using namespace Tessel3D;

void RegisterEntityMembers(CRivoServerManager& game)
{
    // &game becomes the user data of every property. The helper templates read it to find the
    // class used for the receiver check.
    ReflectedClass& entity = *game.m_Classes.m_pEntity;
    entity.AddProperty(&game, "modelIndex", ARGUMENT_INTEGER, GetMember<CServerEntity, &CServerEntity::GetModel>,
                       SetMember<CServerEntity, int32_t, &CServerEntity::SetModel>);
    // The interior setter takes uint8_t. A script integer is read through the integral GetArgument
    // overload as that narrower type.
    entity.AddProperty(&game, "interior", ARGUMENT_INTEGER, GetMember<CServerEntity, &CServerEntity::GetInterior>,
                       SetMember<CServerEntity, uint8_t, &CServerEntity::SetInterior>);
    entity.AddProperty(&game, "matrix", ARGUMENT_MATRIX4X4, GetMember<CServerEntity, &CServerEntity::GetMatrix>,
                       SetMember<CServerEntity, Matrix4x4, &CServerEntity::SetMatrix>);
    entity.AddProperty(&game, "heading", ARGUMENT_FLOAT, GetMember<CServerEntity, &CServerEntity::GetHeading>,
                       SetMember<CServerEntity, float, &CServerEntity::SetHeading>);

    ReflectedClass& physical = *game.m_Classes.m_pPhysical;
    physical.AddProperty(&game, "velocity", ARGUMENT_VECTOR3D,
                         GetMember<CServerPhysical, &CServerPhysical::GetVelocity>,
                         SetMember<CServerPhysical, Vector3D, &CServerPhysical::SetVelocity>);
    physical.AddProperty(&game, "turnVelocity", ARGUMENT_VECTOR3D,
                         GetMember<CServerPhysical, &CServerPhysical::GetTurnVelocity>,
                         SetMember<CServerPhysical, Vector3D, &CServerPhysical::SetTurnVelocity>);

    // Only these three calls reach the Vehicle, Train, Ped and Client members.
    RegisterVehicleMembers(game);
    RegisterPedMembers(game);
    RegisterClientGameMembers(game);
}
