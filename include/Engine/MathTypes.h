#pragma once
// Plain vector and matrix values shared by dynamic values and the script classes.

namespace Tessel3D
{

struct Vector2D
{
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3D
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// 4x4 matrix of floats, row-major.
struct Matrix4x4
{
    float m[16] = {};
};

static_assert(sizeof(Vector2D) == 8 && sizeof(Vector3D) == 12 && sizeof(Matrix4x4) == 64);

} // namespace Tessel3D
