/*
 * Turns a resource's map document into world elements. Each child element chunk named "vehicle" or
 * "pickup", in any letter case, is read for its position and model, created through the factory
 * and registered as created by the resource. Positions that are not finite are skipped with a
 * warning. Loading stops at the first element that cannot be registered, and the elements created
 * before it stay in the world.
 */
#include "World/Api/MapLoader.h"

#include "Game/RivoServerManager.h"
#include "World/Api/ElementCreation.h"
#include "World/Entities/ElementFactory.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/PlacedElements.h"
#include "World/Entities/ServerVehicle.h"

#include "Engine/Chunk.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Scripting/Resources/Resource.h"

#include <numbers>

using namespace Tessel3D;

namespace
{

// Attributes hold text; numbers are read from its front as the C runtime reads
// them, and a missing attribute reads as 0.
std::string_view AttributeText(const CElementChunk& element, std::string_view name)
{
    const std::string* pText = element.GetAttribute(name);
    return pText ? std::string_view(*pText) : std::string_view();
}

// The first of the two attributes that exists.
std::string_view EitherText(const CElementChunk& element, std::string_view name, std::string_view otherName)
{
    // Presence decides, not content: an empty "posX" attribute still wins over "x".
    return element.GetAttribute(name) ? AttributeText(element, name) : AttributeText(element, otherName);
}

float ReadFloat(std::string_view text)
{
    // The text is parsed at double precision and narrowed to float.
    return static_cast<float>(ParseDouble(text));
}

Vector3D ReadPosition(const CElementChunk& element)
{
    return {ReadFloat(EitherText(element, "posX", "x")), ReadFloat(EitherText(element, "posY", "y")),
            ReadFloat(EitherText(element, "posZ", "z"))};
}

bool LoadVehicle(CRivoServerManager& game, const CElementChunk& element, const Vector3D& position, CResource& resource)
{
    // A null result means registration failed. The heading and position below are set only after
    // the vehicle is already registered.
    TRef<CServerVehicle> pVehicle = CreateVehicle(game, ParseInt32(AttributeText(element, "model")), &resource);
    if (!pVehicle)
        return false;
    float degrees = ReadFloat(EitherText(element, "angle", "rotZ"));
    // Degrees become radians, so 90 gives 90 × π / 180 ≈ 1.5708. The heading is not checked for
    // finiteness, unlike the position.
    pVehicle->SetHeading(degrees * std::numbers::pi_v<float> / 180.0f);
    pVehicle->SetPosition(position);
    return true;
}

bool LoadPickup(CRivoServerManager& game, const CElementChunk& element, const Vector3D& position, CResource& resource)
{
    TRef<CNetObject> pElement = CreateElement(game, ELEMENT_PICKUP);
    auto& pickup = static_cast<CServerPickup&>(*pElement);
    pickup.SetModel(ParseInt32(AttributeText(element, "model")));
    pickup.SetPosition(position);
    // Unlike a vehicle, a pickup has its model and position set before it is registered.
    return RegisterCreated(game, &pickup, &resource);
}

} // namespace

bool LoadMap(CRivoServerManager& game, const CElementChunk& map, CResource& resource)
{
    // i counts every child, not only elements, so the index in log lines is the child's position
    // in the document.
    for (size_t i = 0; i < map.GetChildCount(); ++i)
    {
        const CChunk* pChild = map.GetChild(i);
        if (pChild->GetTypeId() != CHUNK_ELEMENT)
            continue;
        const auto& element = static_cast<const CElementChunk&>(*pChild);
        // Any other element name is passed over without a log line.
        const bool bVehicle = EqualsIgnoreCase(element.GetName(), "vehicle");
        if (!bVehicle && !EqualsIgnoreCase(element.GetName(), "pickup"))
            continue;
        Vector3D position = ReadPosition(element);
        if (!IsFiniteVector(position))
        {
            LogWarning("Map of resource %s: element %zu (%s) skipped, its position is not finite",
                       resource.GetName().c_str(), i, element.GetName().c_str());
            continue;
        }
        // Both loaders share one signature, so the conditional picks a function and calls it once.
        if (!(bVehicle ? LoadVehicle : LoadPickup)(game, element, position, resource))
        {
            LogError("Map of resource %s: no room for element %zu (%s)", resource.GetName().c_str(), i,
                     element.GetName().c_str());
            // The remaining children are not visited after the first failure.
            return false;
        }
    }
    return true;
}
