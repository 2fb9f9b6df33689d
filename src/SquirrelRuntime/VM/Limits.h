#pragma once
// The limits scripts run into, with the errors they give.

#include <cstddef>

namespace Tessel3D::Squirrel
{

constexpr size_t MAX_REGISTERS = 255;        // "too many local variables"
constexpr size_t MAX_PARAMETERS = 250;       // "too many parameters"
constexpr size_t MAX_OUTERS = 65535;         // "too many free variables"
constexpr size_t MAX_NESTING = 200;          // "script nested too deeply"
constexpr size_t INITIAL_STACK_SLOTS = 1024; //
constexpr size_t MAX_STACK_SLOTS = 1u << 20; // "stack overflow"
constexpr size_t MAX_FRAMES = 100000;        // "stack overflow"
// Kept for the error handler, so it can still run after "stack overflow".
constexpr size_t ERROR_HANDLER_FRAMES = 16;
constexpr size_t ERROR_HANDLER_SLOTS = 1024;

// C++ entries into the interpreter: "native stack overflow".
constexpr size_t MAX_NATIVE_NESTING = 200;
constexpr size_t MAX_NATIVE_STACK_BYTES = 2u << 20;
// Kept for the error handler, so it can still report "native stack overflow".
constexpr size_t ERROR_HANDLER_NESTING = 8;
constexpr size_t ERROR_HANDLER_STACK_BYTES = 256u << 10;

} // namespace Tessel3D::Squirrel
