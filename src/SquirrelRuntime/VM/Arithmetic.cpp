/*
 * Implements the interpreter's binary and unary arithmetic. Arithmetic tries, in order, bitwise
 * opcodes, integer pairs, mixed numbers as floats, string concatenation for '+', then the left
 * operand's metamethod, and finally a type error. Integer results wrap in two's complement; the
 * only integer errors are division by zero and the one quotient that does not fit. Strings join
 * through CString::NewJoined, or through an in-place append when the target allows it.
 */
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/ThreadState.h"
#include "VM/Metamethods.h"
#include "VM/Operations.h"
#include "VM/Values.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Tessel3D::Squirrel
{

namespace
{

bool CannotApply(CThread& thread, EOpcode op, const SValue& a, const SValue& b)
{
    std::u16string_view prefix;
    switch (op)
    {
    case EOpcode::Add:
        prefix = u"cannot apply '+' to";
        break;
    case EOpcode::Sub:
        prefix = u"cannot apply '-' to";
        break;
    case EOpcode::Mul:
        prefix = u"cannot apply '*' to";
        break;
    case EOpcode::Div:
        prefix = u"cannot apply '/' to";
        break;
    // The default serves Mod.
    default:
        prefix = u"cannot apply '%' to";
        break;
    }
    return ThrowTypeError(thread, prefix, a, u"and", &b);
}

EMetamethod ArithmeticMetamethod(EOpcode op)
{
    switch (op)
    {
    case EOpcode::Add:
        return EMetamethod::Add;
    case EOpcode::Sub:
        return EMetamethod::Sub;
    case EOpcode::Mul:
        return EMetamethod::Mul;
    case EOpcode::Div:
        return EMetamethod::Div;
    // The default serves Mod, as in CannotApply.
    default:
        return EMetamethod::Modulo;
    }
}

bool Concatenate(CThread& thread, const SValue& a, const SValue& b, SValue& result)
{
    // a's _tostring may run script code that moves the stack b lives in.
    if (a.m_Tag == ETag::String && b.m_Tag == ETag::String)
        return JoinStrings(thread, a, b, false, result);
    // Held copies keep both operands alive and readable while a _tostring call runs.
    CHeldValue heldA(thread.Machine(), a);
    CHeldValue heldB(thread.Machine(), b);
    std::u16string text;
    // When either conversion fails, its error is already thrown.
    if (!AppendTextOf(thread, text, *heldA) || !AppendTextOf(thread, text, *heldB))
        return false;
    CString* pString = CString::New(thread.Machine(), text);
    if (!pString)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pString);
    return true;
}

// Wrapping two's complement arithmetic, computed unsigned so it has no undefined cases.
bool IntegerArithmetic(CThread& thread, EOpcode op, int64_t a, int64_t b, SValue& result)
{
    uint64_t ua = uint64_t(a);
    uint64_t ub = uint64_t(b);
    switch (op)
    {
    case EOpcode::Add:
        result = SValue::FromInteger(int64_t(ua + ub));
        return true;
    case EOpcode::Sub:
        result = SValue::FromInteger(int64_t(ua - ub));
        return true;
    case EOpcode::Mul:
        result = SValue::FromInteger(int64_t(ua * ub));
        return true;
    case EOpcode::Div:
    case EOpcode::Mod:
        // Division and modulo check b first, then the one pair whose quotient does not fit, since
        // the minimum divided by -1 would be 2^63.
        if (b == 0)
            return thread.ThrowText(u"division by zero");
        if (b == -1 && a == std::numeric_limits<int64_t>::min())
            return thread.ThrowText(u"integer overflow");
        // C++ division truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
        result = SValue::FromInteger(op == EOpcode::Div ? a / b : a % b);
        return true;
    default:
        return false;
    }
}

float FloatArithmetic(EOpcode op, float a, float b)
{
    switch (op)
    {
    case EOpcode::Add:
        return a + b;
    case EOpcode::Sub:
        return a - b;
    case EOpcode::Mul:
        return a * b;
    case EOpcode::Div:
        return a / b;
    default:
        // fmod keeps the sign of a: fmod(-7, 2) is -1.
        return std::fmod(a, b);
    }
}

bool IsNumber(const SValue& value)
{
    return value.m_Tag == ETag::Integer || value.m_Tag == ETag::Float;
}

float AsFloat(const SValue& value)
{
    // Large integers may round: 16777217 becomes 16777216 as a float.
    return value.m_Tag == ETag::Integer ? float(value.m_Integer) : value.m_Float;
}

bool BitOperation(CThread& thread, EOpcode op, const SValue& a, const SValue& b, SValue& result)
{
    if (a.m_Tag != ETag::Integer || b.m_Tag != ETag::Integer)
        return ThrowTypeError(thread, u"bitwise operations need integers, not", a, u"and", &b);
    uint64_t ua = uint64_t(a.m_Integer);
    uint64_t ub = uint64_t(b.m_Integer);
    // Shifts use only the low six bits of the count, so a shift by 65 shifts by 1.
    unsigned shift = unsigned(ub & 63);
    switch (op)
    {
    case EOpcode::BAnd:
        ua &= ub;
        break;
    case EOpcode::BOr:
        ua |= ub;
        break;
    case EOpcode::BXor:
        ua ^= ub;
        break;
    case EOpcode::Shl:
        ua <<= shift;
        break;
    case EOpcode::Shr:
        // Shr shifts the signed value, copying the sign bit in, while the default (UShr) fills
        // with zeros: -8 Shr 1 is -4, and -8 UShr 60 is 15.
        ua = uint64_t(a.m_Integer >> shift);
        break;
    default:
        ua >>= shift;
        break;
    }
    result = SValue::FromInteger(int64_t(ua));
    return true;
}

} // namespace

bool JoinStrings(CThread& thread, const SValue& head, const SValue& tail, bool bRoom, SValue& result)
{
    // Both values must be strings; the casts are unchecked.
    CString* pString = CString::NewJoined(thread.Machine(), static_cast<const CString*>(head.m_pObject)->Units(),
                                          static_cast<const CString*>(tail.m_pObject)->Units(), bRoom);
    if (!pString)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pString);
    return true;
}

bool AppendString(CThread& thread, SValue& target, const SValue& tail, SValue& result, bool& bInPlace)
{
    // When the append succeeds in place, target already holds the result and result is left
    // untouched; otherwise a new joined string, made with room, goes to result.
    bInPlace =
        static_cast<CString*>(target.m_pObject)->AppendInPlace(static_cast<const CString*>(tail.m_pObject)->Units());
    return bInPlace || JoinStrings(thread, target, tail, true, result);
}

bool Arithmetic(CThread& thread, EOpcode op, const SValue& a, const SValue& b, SValue& result)
{
    // Bitwise opcodes are found as the range BAnd to UShr, so their order in the opcode enum
    // matters.
    if (op >= EOpcode::BAnd && op <= EOpcode::UShr)
        return BitOperation(thread, op, a, b, result);
    // Two integers stay integer; an integer with a float gives a float: 1 + 0.5 is 1.5.
    if (a.m_Tag == ETag::Integer && b.m_Tag == ETag::Integer)
        return IntegerArithmetic(thread, op, a.m_Integer, b.m_Integer, result);
    if (IsNumber(a) && IsNumber(b))
    {
        result = SValue::FromFloat(FloatArithmetic(op, AsFloat(a), AsFloat(b)));
        return true;
    }
    // '+' with a string on either side concatenates, whatever the other operand is.
    if (op == EOpcode::Add && (a.m_Tag == ETag::String || b.m_Tag == ETag::String))
        return Concatenate(thread, a, b, result);
    // Only the left operand's metamethod counts: _add(other) is this + other.
    CHeldValue heldA(thread.Machine(), a);
    // Held copies keep both operands for the error message, since the metamethod call may change
    // the stack they live in.
    CHeldValue heldB(thread.Machine(), b);
    EMetaCall call = TryMetamethod(thread, a, ArithmeticMetamethod(op), {&b, 1}, result);
    // When the metamethod exists, its own success or failure is the result.
    if (call != EMetaCall::Absent)
        return call == EMetaCall::Done;
    return CannotApply(thread, op, *heldA, *heldB);
}

bool Negate(CThread& thread, const SValue& operand, SValue& result)
{
    if (operand.m_Tag == ETag::Integer)
    {
        // Negation wraps too: the minimum integer negates to itself.
        result = SValue::FromInteger(int64_t(0 - uint64_t(operand.m_Integer)));
        return true;
    }
    if (operand.m_Tag == ETag::Float)
    {
        result = SValue::FromFloat(-operand.m_Float);
        return true;
    }
    EMetaCall call = TryMetamethod(thread, operand, EMetamethod::Unm, {}, result);
    if (call != EMetaCall::Absent)
        return call == EMetaCall::Done;
    return ThrowTypeError(thread, u"cannot apply 'negate' to", operand);
}

bool BitNot(CThread& thread, const SValue& operand, SValue& result)
{
    if (operand.m_Tag != ETag::Integer)
        return ThrowTypeError(thread, u"bitwise operations need integers, not", operand);
    // Flips every bit: ~5 is -6.
    result = SValue::FromInteger(~operand.m_Integer);
    return true;
}

} // namespace Tessel3D::Squirrel
