#pragma once
// The kinds of value, shared by the runtime and its native API.

#include <cstdint>

namespace Tessel3D::Squirrel
{

// Every tag from String on holds a counted object, so "is counted" is one
// comparison; kinds added later go after the last one.
enum class ETag : uint8_t
{
    Null,
    Bool,
    Integer,
    Float,
    UserPointer,
    String,
    Table,
    Array,
    Closure,
    NativeClosure,
    Generator,
    Thread,
    Class,
    Instance,
    WeakRef,
    UserData,
    Prototype, // internal: compiled code, never in a script-visible value
    Outer,     // internal: a free variable shared by closures, never in a script-visible value
};

} // namespace Tessel3D::Squirrel
