/*
 * Reads the two integer arguments of add and appends their sum as its return value.
 */
#include "ReflectedAdd.h"

namespace Tessel3D::Bench
{

bool ReflectedAdd(CNativeState& state, int, void*)
{
    int32_t a, b;
    // When either argument is not read as an integer, the call fails with no return value.
    if (!state.GetInteger(0, a) || !state.GetInteger(1, b))
        return false;
    state.m_RVal.AppendInteger(a + b);
    return true;
}

} // namespace Tessel3D::Bench
