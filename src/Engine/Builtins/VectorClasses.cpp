/*
 * Registers the script vector classes Vec2 and Vec3. VectorTraits supplies per-type names,
 * argument masks, component names and the read, return and format hooks. These let one
 * RegisterVectorClass template add the shared constructor, clone, toString, components, polar and
 * blend methods to both classes. Vec3 then gets extra members built on GetThisVector and
 * GetThisAndOther, with FloatOfPair and VectorOfPair turning plain two-vector functions into
 * script methods. Of the methods defined here, only normalise writes to the receiver; the rest
 * return new values.
 */
#include "Builtins/ComponentProperties.h"

#include <cstdio>

namespace Tessel3D
{

namespace
{

template <class V> struct VectorTraits;

template <> struct VectorTraits<Vector2D>
{
    static constexpr const char* NAME = "Vec2";
    static constexpr const char* CONSTRUCTOR_MASK = "|ff";
    static constexpr const char* BLEND_MASK = "tzf";
    // The names are listed in Component index order, so "y" maps to index 1.
    static constexpr std::string_view COMPONENT_NAMES[] = {"x", "y"};

    static bool Read(CNativeState& state, size_t index, Vector2D& value) { return state.GetVector2D(index, value); }
    static void Return(CNativeState& state, const Vector2D& value) { state.m_RVal.AppendVector2D(value); }
    // Three decimals per component; (1, 2.5) formats as "X: 1.000 Y: 2.500".
    static int Format(char* pBuffer, size_t size, const Vector2D& value)
    {
        return std::snprintf(pBuffer, size, "X: %.3f Y: %.3f", value.x, value.y);
    }
};

template <> struct VectorTraits<Vector3D>
{
    static constexpr const char* NAME = "Vec3";
    static constexpr const char* CONSTRUCTOR_MASK = "|fff";
    static constexpr const char* BLEND_MASK = "tvf";
    static constexpr std::string_view COMPONENT_NAMES[] = {"x", "y", "z"};

    static bool Read(CNativeState& state, size_t index, Vector3D& value) { return state.GetVector3D(index, value); }
    static void Return(CNativeState& state, const Vector3D& value) { state.m_RVal.AppendVector3D(value); }
    static int Format(char* pBuffer, size_t size, const Vector3D& value)
    {
        return std::snprintf(pBuffer, size, "X: %.3f Y: %.3f Z: %.3f", value.x, value.y, value.z);
    }
};

// The shape shared by Lerp and SphericalBlend, so Blend can take either as a template argument.
template <class V> using BlendFunction = V (*)(const V&, const V&, float);

// Constructor: optional components, 0 where missing.
template <class V> bool Construct(CNativeState& state, int argumentCount, void* pUserData)
{
    V value;
    // Stops at the vector size or the argument count, whichever is smaller; Vec3(1, 2) sets x and
    // y only.
    for (size_t i = 0; i < VECTOR_SIZE<V> && i < size_t(argumentCount); ++i)
    {
        if (!state.GetNumber(i, Component(value, i)))
            return false;
    }
    ReturnNewObject(state, MakeRef<CObjectValue<V>>(ClassOf(pUserData), value));
    return true;
}

template <class V> bool Clone(CNativeState& state, int, void* pUserData)
{
    CObjectValue<V>* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    // The copy gets the class from pUserData and the receiver's current value.
    ReturnNewObject(state, MakeRef<CObjectValue<V>>(ClassOf(pUserData), pThis->m_Value));
    return true;
}

template <class V> bool ToString(CNativeState& state, int, void* pUserData)
{
    CObjectValue<V>* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    char text[128];
    int length = VectorTraits<V>::Format(text, sizeof(text), pThis->m_Value);
    // A negative result is a formatting error, and one of 128 or more means the text was cut off;
    // either way no string is returned.
    if (length < 0 || size_t(length) >= sizeof(text))
        return state.SetError("Unable to generate the string");
    state.m_RVal.AppendString(text);
    return true;
}

// (distance, angle): moves x and y along the angle.
template <class V> bool AddPolar(CNativeState& state, int, void* pUserData)
{
    CObjectValue<V>* pThis;
    float distance, angle;
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetNumber(0, distance) || !state.GetNumber(1, angle))
        return false;
    V result = pThis->m_Value;
    // The angle is in radians, as std::cos takes it; from (0, 0), distance 2 at angle 0 gives (2,
    // 0). On Vec3, z is copied unchanged.
    result.x += std::cos(angle) * distance;
    result.y += std::sin(angle) * distance;
    VectorTraits<V>::Return(state, result);
    return true;
}

// (other, t): a blend from this towards other; interpolations clamp t to [-1, 1].
template <class V, BlendFunction<V> BLEND, bool CLAMP> bool Blend(CNativeState& state, int, void* pUserData)
{
    CObjectValue<V>* pThis;
    V other;
    float t;
    if (!GetBuiltinThis(state, pUserData, pThis) || !VectorTraits<V>::Read(state, 0, other) || !state.GetNumber(1, t))
        return false;
    // With a = (0, 0), b = (2, 0) and t = 1.5, interpolate clamps t to 1 and gives (2, 0), while
    // extrapolate keeps 1.5 and gives (3, 0).
    VectorTraits<V>::Return(state, BLEND(pThis->m_Value, other, CLAMP ? ClampFactor(t) : t));
    return true;
}

// x and y become the distance from the origin and the angle; z stays.
template <class V> bool CartesianToPolar(CNativeState& state, int, void* pUserData)
{
    CObjectValue<V>* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    V result = pThis->m_Value;
    // For (0, 2) the result is (2, pi / 2); atan2 keeps the quadrant, giving angles in [-pi, pi].
    result.x = std::sqrt(pThis->m_Value.x * pThis->m_Value.x + pThis->m_Value.y * pThis->m_Value.y);
    result.y = std::atan2(pThis->m_Value.y, pThis->m_Value.x);
    VectorTraits<V>::Return(state, result);
    return true;
}

template <class V> ReflectedClass& RegisterVectorClass(ReflectedNamespace& root)
{
    using Traits = VectorTraits<V>;
    ReflectedClass& type = root.AddClass(Traits::NAME);
    type.SetConstructor(Traits::CONSTRUCTOR_MASK, Construct<V>, &type);
    type.SetClone(Clone<V>, &type);
    type.SetToString(ToString<V>, &type);
    AddComponentProperties<V>(type, Traits::COMPONENT_NAMES);
    type.AddFunction("addPolar", "tff", AddPolar<V>, &type);
    type.AddFunction("interpolate", Traits::BLEND_MASK, Blend<V, Lerp<V>, true>, &type);
    type.AddFunction("extrapolate", Traits::BLEND_MASK, Blend<V, Lerp<V>, false>, &type);
    type.AddFunction("sphericalInterpolate", Traits::BLEND_MASK, Blend<V, SphericalBlend<V>, true>, &type);
    type.AddFunction("sphericalExtrapolate", Traits::BLEND_MASK, Blend<V, SphericalBlend<V>, false>, &type);
    type.AddFunction("cartesianToPolar", "t", CartesianToPolar<V>, &type);
    return type;
}

// Three-component only.

bool GetThisVector(CNativeState& state, void* pUserData, Vector3D& self)
{
    CVector3D* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    self = pThis->m_Value;
    return true;
}

// this and the vector argument; the binary methods below all start here.
bool GetThisAndOther(CNativeState& state, void* pUserData, Vector3D& self, Vector3D& other)
{
    // The vector argument is read only after the receiver resolves, because && stops at the first
    // failure.
    return GetThisVector(state, pUserData, self) && state.GetVector3D(0, other);
}

using BinaryFloat = float (*)(const Vector3D&, const Vector3D&);
using BinaryVector = Vector3D (*)(const Vector3D&, const Vector3D&);

// Turns a free function of two vectors into a method returning a float; dotProduct uses
// Dot<Vector3D> this way.
template <BinaryFloat F> bool FloatOfPair(CNativeState& state, int, void* pUserData)
{
    Vector3D self, other;
    if (!GetThisAndOther(state, pUserData, self, other))
        return false;
    state.m_RVal.AppendFloat(F(self, other));
    return true;
}

template <BinaryVector F> bool VectorOfPair(CNativeState& state, int, void* pUserData)
{
    Vector3D self, other;
    if (!GetThisAndOther(state, pUserData, self, other))
        return false;
    state.m_RVal.AppendVector3D(F(self, other));
    return true;
}

// Measured as the length of b - a, so the order of the pair does not change the result.
float Distance(const Vector3D& a, const Vector3D& b)
{
    return Length(Subtract(b, a));
}

float SquaredDistance(const Vector3D& a, const Vector3D& b)
{
    Vector3D d = Subtract(b, a);
    return Dot(d, d);
}

// Sums absolute products, not |dot|: for (1, 1, 0) and (1, -1, 0) the dot product is 0 but this
// returns 2.
float AbsDot(const Vector3D& a, const Vector3D& b)
{
    return std::fabs(a.x * b.x) + std::fabs(a.y * b.y) + std::fabs(a.z * b.z);
}

Vector3D Cross(const Vector3D& a, const Vector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3D MidPoint(const Vector3D& a, const Vector3D& b)
{
    // Halves the sum: the midpoint of (0, 0, 0) and (2, 4, 6) is (1, 2, 3).
    return Scale(Add(a, b), 0.5f);
}

bool GetLength(CNativeState& state, int, void* pUserData)
{
    Vector3D self;
    if (!GetThisVector(state, pUserData, self))
        return false;
    state.m_RVal.AppendFloat(Length(self));
    return true;
}

bool GetSquaredLength(CNativeState& state, int, void* pUserData)
{
    Vector3D self;
    if (!GetThisVector(state, pUserData, self))
        return false;
    // The dot of the vector with itself gives the squared length without a square root: (3, 4, 0)
    // gives 25.
    state.m_RVal.AppendFloat(Dot(self, self));
    return true;
}

// Scales this to unit length in place (a zero vector stays); returns the old length.
bool Normalise(CNativeState& state, int, void* pUserData)
{
    CVector3D* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    float length = Length(pThis->m_Value);
    // A zero-length vector is left as it is, so there is no division by zero, and 0 is returned.
    if (length > 0.0f)
        pThis->m_Value = Scale(pThis->m_Value, 1.0f / length);
    state.m_RVal.AppendFloat(length);
    return true;
}

// (radius, polar, azimuth)
bool AddSpherical(CNativeState& state, int, void* pUserData)
{
    Vector3D self;
    float radius, polar, azimuth;
    if (!GetThisVector(state, pUserData, self) || !state.GetNumber(0, radius) || !state.GetNumber(1, polar) ||
        !state.GetNumber(2, azimuth))
        return false;
    // The polar angle is measured from +z: polar 0 puts the whole radius on z, and polar pi / 2
    // with azimuth 0 adds the radius to x.
    float a = std::sin(polar) * radius;
    state.m_RVal.AppendVector3D(
        {self.x + std::cos(azimuth) * a, self.y + std::sin(azimuth) * a, self.z + std::cos(polar) * radius});
    return true;
}

// (radius, polar angle from +z, azimuth)
bool CartesianToSpherical(CNativeState& state, int, void* pUserData)
{
    Vector3D self;
    if (!GetThisVector(state, pUserData, self))
        return false;
    float r = Length(self);
    // For (3, 4, 0): r = 5, polar = acos(0) = pi / 2, azimuth = atan2(4, 3).
    state.m_RVal.AppendVector3D({r, std::acos(self.z / r), std::atan2(self.y, self.x)});
    return true;
}

} // namespace

void RegisterVectorClasses(CScriptingHost& host)
{
    RegisterVectorClass<Vector2D>(host.GetRoot());

    // The shared members are added first; the Vec3-only members below extend the same class
    // object.
    ReflectedClass& vec3 = RegisterVectorClass<Vector3D>(host.GetRoot());
    vec3.AddProperty(&vec3, "length", ARGUMENT_FLOAT, GetLength, nullptr);
    vec3.AddProperty(&vec3, "squaredLength", ARGUMENT_FLOAT, GetSquaredLength, nullptr);
    vec3.AddFunction("distance", "tv", FloatOfPair<Distance>, &vec3);
    vec3.AddFunction("squaredDistance", "tv", FloatOfPair<SquaredDistance>, &vec3);
    vec3.AddFunction("dotProduct", "tv", FloatOfPair<Dot<Vector3D>>, &vec3);
    vec3.AddFunction("absDotProduct", "tv", FloatOfPair<AbsDot>, &vec3);
    vec3.AddFunction("normalise", "t", Normalise, &vec3);
    vec3.AddFunction("crossProduct", "tv", VectorOfPair<Cross>, &vec3);
    vec3.AddFunction("midPoint", "tv", VectorOfPair<MidPoint>, &vec3);
    vec3.AddFunction("addSpherical", "tfff", AddSpherical, &vec3);
    vec3.AddFunction("cartesianToSpherical", "t", CartesianToSpherical, &vec3);
}

} // namespace Tessel3D
