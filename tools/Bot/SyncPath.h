#pragma once
// The way a headless client walks its player, so that every sync it sends
// carries a new position: round a circle, or back and forth along a line.

#include "Bot/PlayerSync.h"
#include "Engine/MathTypes.h"

namespace VortanBot
{

enum class ESyncPathKind
{
    Circle,
    Line, // along the x axis through the centre
};

struct SSyncPath
{
    ESyncPathKind m_Kind = ESyncPathKind::Circle;
    Tessel3D::Vector3D m_Centre;
    // The circle's radius, or half the line's length.
    float m_Radius = 20.0f;
    // Units per second.
    float m_Speed = 5.0f;
};

// Sets the position, velocity and headings of a walker that started at the
// fraction start (0 to 1) of the path and has walked for the seconds.
void PlaceOnPath(SPlayerSync& sync, const SSyncPath& path, double start, double seconds);

} // namespace VortanBot
