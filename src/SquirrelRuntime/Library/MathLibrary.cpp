/*
 * Registers the math library. Most entries are float functions from <cmath>, wrapped by two
 * templates that read their number arguments as floats. abs works on integers, srand and rand
 * drive a pseudo-random generator whose state is kept on the machine, and RAND_MAX and PI are
 * added as constants. Argument 1 of every native is this, so the first real argument sits at index
 * 2.
 */
#include "Library/StandardLibraries.h"

#include "Library/NativeHelpers.h"
#include "Library/Registration.h"
#include "Objects/ThreadState.h"

#include <cmath>
#include <numbers>

namespace Tessel3D::Squirrel
{

namespace
{

// Results of rand always lie in 0..RAND_MAXIMUM, and the same value is registered as RAND_MAX.
constexpr int64_t RAND_MAXIMUM = 32767;

// Integer arguments reach the function as floats through FloatArgument, so sqrt(4) returns the
// float 2.0.
template <float (*Function)(float)> ENativeResult Unary(CNativeCall& call)
{
    return call.Return(SValue::FromFloat(Function(FloatArgument(call, 2))));
}

template <float (*Function)(float, float)> ENativeResult Binary(CNativeCall& call)
{
    return call.Return(SValue::FromFloat(Function(FloatArgument(call, 2), FloatArgument(call, 3))));
}

// The float overloads of <cmath>, named so a template can take their address.
float Sqrt(float x)
{
    return std::sqrt(x);
}
float Sin(float x)
{
    return std::sin(x);
}
float Cos(float x)
{
    return std::cos(x);
}
float Tan(float x)
{
    return std::tan(x);
}
float Asin(float x)
{
    return std::asin(x);
}
float Acos(float x)
{
    return std::acos(x);
}
float Atan(float x)
{
    return std::atan(x);
}
float Log(float x)
{
    return std::log(x);
}
float Log10(float x)
{
    return std::log10(x);
}
float Exp(float x)
{
    return std::exp(x);
}
float Floor(float x)
{
    return std::floor(x);
}
float Ceil(float x)
{
    return std::ceil(x);
}
float Fabs(float x)
{
    return std::fabs(x);
}
float Atan2(float x, float y)
{
    return std::atan2(x, y);
}
float Pow(float x, float y)
{
    return std::pow(x, y);
}

// An integer: floats are truncated first, and the smallest integer stays itself.
ENativeResult Abs(CNativeCall& call)
{
    int64_t value = IntegerArgument(call, 2);
    // Negation goes through uint64_t so no signed overflow can occur: for the smallest integer, 0
    // - 2^63 wraps to 2^63, which converts back to the same smallest integer.
    return call.Return(SValue::FromInteger(value < 0 ? int64_t(0 - uint64_t(value)) : value));
}

ENativeResult SeedRandom(CNativeCall& call)
{
    // Only the low 32 bits of the seed are kept, so srand(4294967301) gives the same state as
    // srand(5).
    call.GetThread().Machine().RandomState() = uint32_t(uint64_t(IntegerArgument(call, 2)));
    return call.ReturnNull();
}

// A linear congruential generator on 32 bits, the same on every platform.
ENativeResult Random(CNativeCall& call)
{
    uint32_t& state = call.GetThread().Machine().RandomState();
    // The unsigned arithmetic wraps modulo 2^32. Starting from state 0, the next state is 12345,
    // and 12345 / 65536 is 0, so that rand() returns 0.
    state = state * 1103515245u + 12345u;
    // The state is shifted right by 16 bits and the result is reduced modulo 32768.
    return call.Return(SValue::FromInteger(int64_t((state / 65536) % uint32_t(RAND_MAXIMUM + 1))));
}

// Counts include this: the unary functions take 2, atan2 and pow take 3, and rand takes only this,
// which is why it has no mask.
const SNativeEntry MATH_LIBRARY[] = {
    {"sqrt", &Unary<Sqrt>, 2, ".n"},   {"sin", &Unary<Sin>, 2, ".n"},
    {"cos", &Unary<Cos>, 2, ".n"},     {"asin", &Unary<Asin>, 2, ".n"},
    {"acos", &Unary<Acos>, 2, ".n"},   {"log", &Unary<Log>, 2, ".n"},
    {"log10", &Unary<Log10>, 2, ".n"}, {"tan", &Unary<Tan>, 2, ".n"},
    {"atan", &Unary<Atan>, 2, ".n"},   {"atan2", &Binary<Atan2>, 3, ".nn"},
    {"pow", &Binary<Pow>, 3, ".nn"},   {"floor", &Unary<Floor>, 2, ".n"},
    {"ceil", &Unary<Ceil>, 2, ".n"},   {"exp", &Unary<Exp>, 2, ".n"},
    {"fabs", &Unary<Fabs>, 2, ".n"},   {"abs", &Abs, 2, ".n"},
    {"srand", &SeedRandom, 2, ".n"},   {"rand", &Random, 1, nullptr},
};

} // namespace

bool RegisterMathLibrary(CThread& thread, CTable& table)
{
    // Registration stops at the first refusal, so a false result can leave some entries already in
    // table.
    return RegisterFunctions(thread, table, MATH_LIBRARY) &&
           RegisterValue(thread, table, "RAND_MAX", SValue::FromInteger(RAND_MAXIMUM)) &&
           RegisterValue(thread, table, "PI", SValue::FromFloat(std::numbers::pi_v<float>));
}

} // namespace Tessel3D::Squirrel
