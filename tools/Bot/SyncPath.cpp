#include "Bot/SyncPath.h"

#include <cmath>
#include <numbers>

using namespace Tessel3D;

namespace VortanBot
{

void PlaceOnPath(SPlayerSync& sync, const SSyncPath& path, double start, double seconds)
{
    // Offset from the centre and velocity; a path without extent keeps the walker still.
    double x = 0.0, y = 0.0, velocityX = 0.0, velocityY = 0.0;
    double radius = path.m_Radius;
    if (radius > 0.0 && path.m_Kind == ESyncPathKind::Circle)
    {
        double angle = 2.0 * std::numbers::pi * start + path.m_Speed * seconds / radius;
        x = radius * std::cos(angle);
        y = radius * std::sin(angle);
        velocityX = -path.m_Speed * std::sin(angle);
        velocityY = path.m_Speed * std::cos(angle);
    }
    else if (radius > 0.0)
    {
        // Out along the line and back: one lap is twice its length.
        double length = 2.0 * radius;
        double walked = std::fmod(start * 2.0 * length + path.m_Speed * seconds, 2.0 * length);
        bool out = walked < length;
        x = out ? walked - radius : radius - (walked - length);
        velocityX = out ? path.m_Speed : -path.m_Speed;
    }
    sync.m_Position = {path.m_Centre.x + static_cast<float>(x), path.m_Centre.y + static_cast<float>(y),
                       path.m_Centre.z};
    sync.m_Velocity = {static_cast<float>(velocityX), static_cast<float>(velocityY), 0.0f};
    sync.m_Heading = static_cast<float>(std::atan2(velocityY, velocityX));
    sync.m_CurrentHeading = sync.m_Heading;
}

} // namespace VortanBot
