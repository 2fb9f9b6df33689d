#include "Builtins/Builtins.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessel3D
{

namespace
{

constexpr size_t MAX_POLYGON_POINTS = 128;

// "toColour"(red, green, blue[, alpha = 255]): each channel's low 8 bits packed as ARGB.
bool ToColour(CNativeState& state, int argumentCount, void*)
{
    uint8_t red, green, blue, alpha = 255;
    if (!state.GetInteger(0, red) || !state.GetInteger(1, green) || !state.GetInteger(2, blue))
        return false;
    if (argumentCount > 3 && !state.GetInteger(3, alpha))
        return false;
    uint32_t colour = uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    state.m_RVal.AppendInteger(static_cast<int32_t>(colour));
    return true;
}

bool CollectAllGarbage(CNativeState& state, int, void*)
{
    state.m_pHost->CollectAllGarbage();
    return true;
}

// Crossing test against each edge. Nearly vertical edges (|dx| < 1e-6) take the
// slope 2^32, so a point on one is decided by that slope.
bool IsInPolygon(const Vector2D& point, const std::vector<Vector2D>& vertices)
{
    size_t crossings = 0;
    for (size_t k = 0; k < vertices.size(); ++k)
    {
        const Vector2D& a = vertices[k];
        const Vector2D& b = vertices[(k + 1) % vertices.size()];
        if (!(std::min(a.x, b.x) < point.x && point.x <= std::max(a.x, b.x)))
            continue;
        if (!(a.y > point.y || b.y >= point.y))
            continue;
        float slope = std::fabs(b.x - a.x) < 1e-6f ? 4294967296.0f : (b.y - a.y) / (b.x - a.x);
        if (a.y - a.x * slope + slope * point.x >= point.y)
            ++crossings;
    }
    return crossings % 2 == 1;
}

// "inPoly"(point, vertices...): each vertex a Vector2D or a two-number array.
bool InPoly(CNativeState& state, int argumentCount, void*)
{
    Vector2D point;
    if (!state.GetVector2D(0, point))
        return false;
    size_t vertexCount = argumentCount > 0 ? size_t(argumentCount) - 1 : 0;
    if (vertexCount > MAX_POLYGON_POINTS)
        return state.SetError("Too many points");
    std::vector<Vector2D> vertices(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
    {
        if (!state.GetVector2D(i + 1, vertices[i]))
            return false;
    }
    state.m_RVal.AppendBoolean(IsInPolygon(point, vertices));
    return true;
}

} // namespace

void RegisterRootFunctions(CScriptingHost& host)
{
    ReflectedNamespace& root = host.GetRoot();
    root.AddFunction("toColour", "iii|i", ToColour, nullptr);
    root.AddFunction("collectAllGarbage", "", CollectAllGarbage, nullptr);
    root.AddFunction("inPoly", "z*", InPoly, nullptr);
}

} // namespace Tessel3D
