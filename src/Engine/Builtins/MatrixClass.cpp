/*
 * Defines the script class "Matrix4x4", whose objects are CMatrix4x4 values holding a Matrix4x4 in
 * m_Value. Each method takes its receiver from the class passed as user data and reads its
 * arguments by position from the native state. A method either overwrites m_Value or appends a
 * result to m_RVal. The sixteen element properties follow ELEMENT_NAMES in order, so "m11" is
 * component 0 and "m44" is component 15. Constructors and the set methods build their matrices
 * with the helpers in MatrixMath.
 */
#include "Builtins/ComponentProperties.h"
#include "Builtins/MatrixMath.h"

namespace Tessel3D
{

namespace
{

// Property i gets the i-th name here, so the order must stay aligned with the component indices.
constexpr std::string_view ELEMENT_NAMES[] = {"m11", "m12", "m13", "m14", "m21", "m22", "m23", "m24",
                                              "m31", "m32", "m33", "m34", "m41", "m42", "m43", "m44"};

bool Construct(CNativeState& state, int, void* pUserData)
{
    // A new script object starts out as the identity matrix, and no constructor arguments are
    // read.
    ReturnNewObject(state, MakeRef<CMatrix4x4>(ClassOf(pUserData), IdentityMatrix()));
    return true;
}

bool SetIdentity(CNativeState& state, int, void* pUserData)
{
    CMatrix4x4* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    pThis->m_Value = IdentityMatrix();
    return true;
}

// this = MAKE(vector argument)
template <Matrix4x4 (*MAKE)(const Vector3D&)> bool SetFromVector(CNativeState& state, int, void* pUserData)
{
    CMatrix4x4* pThis;
    Vector3D vector;
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetVector3D(0, vector))
        return false;
    pThis->m_Value = MAKE(vector);
    return true;
}

// this = MAKE(angle argument)
template <Matrix4x4 (*MAKE)(float)> bool SetFromAngle(CNativeState& state, int, void* pUserData)
{
    CMatrix4x4* pThis;
    float angle;
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetNumber(0, angle))
        return false;
    pThis->m_Value = MAKE(angle);
    return true;
}

Matrix4x4 RotationMatrix(const Vector3D& angles)
{
    // The product is X * Y * Z, with angles.x, angles.y and angles.z taken in that order; changing
    // the nesting changes the resulting rotation.
    return Multiply(Multiply(RotationXMatrix(angles.x), RotationYMatrix(angles.y)), RotationZMatrix(angles.z));
}

// Multiplies `product` on the right by the matrix arguments from `first` on; at
// least `required` arguments must be there.
bool MultiplyArguments(CNativeState& state, size_t first, size_t required, int argumentCount, Matrix4x4& product)
{
    // This reads at least `required` arguments, so missing ones fail in GetMatrix4x4. For example,
    // setMultiply with one argument gives count 2 and tries to read argument 1. With three
    // arguments it multiplies by arguments 1 and 2. multiply with no arguments gives count 0 and
    // leaves the product as it was.
    size_t count = std::max(required, size_t(argumentCount));
    for (size_t i = first; i < count; ++i)
    {
        Matrix4x4 factor;
        if (!state.GetMatrix4x4(i, factor))
            return false;
        product = Multiply(product, factor);
    }
    return true;
}

// this = a1 * a2 * ... * an (n >= 2)
bool SetMultiply(CNativeState& state, int argumentCount, void* pUserData)
{
    CMatrix4x4* pThis;
    Matrix4x4 product;
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetMatrix4x4(0, product) ||
        !MultiplyArguments(state, 1, 2, argumentCount, product))
        return false;
    // The result is assigned only after every factor has been read, so a failing argument leaves
    // `this` untouched.
    pThis->m_Value = product;
    return true;
}

// this = this * a1 * ... * an
bool MultiplyBy(CNativeState& state, int argumentCount, void* pUserData)
{
    CMatrix4x4* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    // The method works on a copy and writes back only on success, so a bad argument partway
    // through leaves `this` unchanged.
    Matrix4x4 product = pThis->m_Value;
    if (!MultiplyArguments(state, 0, 0, argumentCount, product))
        return false;
    pThis->m_Value = product;
    return true;
}

// this = inverse of the argument; returns 1 / determinant, or null (this
// unchanged) for a singular matrix.
bool SetInverse(CNativeState& state, int, void* pUserData)
{
    CMatrix4x4* pThis;
    Matrix4x4 source;
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetMatrix4x4(0, source))
        return false;
    float inverseDeterminant;
    // The result is written straight into m_Value. This works even when the argument is `this`
    // itself, because `source` is a separate copy.
    if (!Invert(source, pThis->m_Value, inverseDeterminant))
    {
        state.m_RVal.AppendNull();
        return true;
    }
    state.m_RVal.AppendFloat(inverseDeterminant);
    return true;
}

bool Transform(CNativeState& state, int, void* pUserData)
{
    CMatrix4x4* pThis;
    Vector3D point;
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetVector3D(0, point))
        return false;
    state.m_RVal.AppendVector3D(TransformCoordinate(pThis->m_Value, point));
    return true;
}

// The index argument when it is below `limit`; otherwise "invalid index".
bool GetIndex(CNativeState& state, uint32_t limit, uint32_t& index)
{
    if (!state.GetInteger(0, index))
        return false;
    // An index at or above `limit` returns whatever SetError returns. For example, getElement(16)
    // fails, since only 0..15 address the 16 floats in m.
    return index < limit || state.SetError("invalid index");
}

bool GetElement(CNativeState& state, int, void* pUserData)
{
    CMatrix4x4* pThis;
    uint32_t index;
    if (!GetBuiltinThis(state, pUserData, pThis) || !GetIndex(state, 16, index))
        return false;
    state.m_RVal.AppendFloat(pThis->m_Value.m[index]);
    return true;
}

bool SetElement(CNativeState& state, int, void* pUserData)
{
    CMatrix4x4* pThis;
    uint32_t index;
    float value;
    if (!GetBuiltinThis(state, pUserData, pThis) || !GetIndex(state, 16, index) || !state.GetNumber(1, value))
        return false;
    pThis->m_Value.m[index] = value;
    return true;
}

// Row i (0..3) as a vector.
bool GetRow(CNativeState& state, int, void* pUserData)
{
    CMatrix4x4* pThis;
    uint32_t row;
    if (!GetBuiltinThis(state, pUserData, pThis) || !GetIndex(state, 4, row))
        return false;
    // Row i covers m[4i] to m[4i+3], so row 2 reads m[8], m[9] and m[10] and leaves out m[11].
    const float* pRow = &pThis->m_Value.m[row * 4];
    state.m_RVal.AppendVector3D({pRow[0], pRow[1], pRow[2]});
    return true;
}

} // namespace

void RegisterMatrixClass(CScriptingHost& host)
{
    ReflectedClass& type = host.GetRoot().AddClass("Matrix4x4");
    // Every entry below passes &type as its user data, which is the class GetBuiltinThis checks
    // the receiver against.
    type.SetConstructor("", Construct, &type);
    AddComponentProperties<Matrix4x4>(type, ELEMENT_NAMES);
    type.AddFunction("setIdentity", "t", SetIdentity, &type);
    type.AddFunction("setTranslate", "tv", SetFromVector<TranslationMatrix>, &type);
    type.AddFunction("setScale", "tv", SetFromVector<ScalingMatrix>, &type);
    type.AddFunction("setRotateX", "tf", SetFromAngle<RotationXMatrix>, &type);
    type.AddFunction("setRotateY", "tf", SetFromAngle<RotationYMatrix>, &type);
    type.AddFunction("setRotateZ", "tf", SetFromAngle<RotationZMatrix>, &type);
    type.AddFunction("setRotate", "tv", SetFromVector<RotationMatrix>, &type);
    type.AddFunction("setMultiply", "txx*", SetMultiply, &type);
    type.AddFunction("multiply", "tx*", MultiplyBy, &type);
    type.AddFunction("setInverse", "tx", SetInverse, &type);
    type.AddFunction("transformCoordinate", "tv", Transform, &type);
    type.AddFunction("getElement", "ti", GetElement, &type);
    type.AddFunction("setElement", "tif", SetElement, &type);
    type.AddFunction("getVector3", "ti", GetRow, &type);
}

} // namespace Tessel3D
