/*
 * Orders two values for <, <=, >, >= and <=>: integer pairs directly, mixed numbers as float,
 * strings by their code units, and anything else through the left operand's _cmp. Order fills an
 * SOrder, Ordering turns it into a bool that is false for every operator when the pair is
 * unordered, and ThreeWay keeps only the sign, so a NaN gives 0.
 */
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/ThreadState.h"
#include "VM/Metamethods.h"
#include "VM/Operations.h"
#include "VM/Values.h"

namespace Tessel3D::Squirrel
{

namespace
{

// -1, 0 or 1; NaN compares as 0 for <=> and false for the others, so the
// relation is reported separately.
struct SOrder
{
    int m_Sign;
    bool m_bOrdered;
};

template <typename T> SOrder OrderOf(T a, T b)
{
    if (a < b)
        return {-1, true};
    if (b < a)
        return {1, true};
    // An unordered pair, such as one with a NaN, gets sign 0 and m_bOrdered false because a == b
    // fails.
    return {0, a == b};
}

bool Order(CThread& thread, const SValue& a, const SValue& b, SOrder& order)
{
    if (a.m_Tag == ETag::Integer && b.m_Tag == ETag::Integer)
    {
        order = OrderOf(a.m_Integer, b.m_Integer);
        return true;
    }
    bool bNumbers =
        (a.m_Tag == ETag::Integer || a.m_Tag == ETag::Float) && (b.m_Tag == ETag::Integer || b.m_Tag == ETag::Float);
    if (bNumbers)
    {
        // Integers are turned into float whenever the other side is a float.
        float fa = a.m_Tag == ETag::Integer ? float(a.m_Integer) : a.m_Float;
        float fb = b.m_Tag == ETag::Integer ? float(b.m_Integer) : b.m_Float;
        order = OrderOf(fa, fb);
        return true;
    }
    if (a.m_Tag == ETag::String && b.m_Tag == ETag::String)
    {
        int sign = static_cast<const CString*>(a.m_pObject)
                       ->Units()
                       .compare(static_cast<const CString*>(b.m_pObject)->Units());
        // The sign from compare is reduced to -1, 0 or 1.
        order = {sign < 0 ? -1 : sign > 0 ? 1 : 0, true};
        return true;
    }
    // Held because _cmp runs script that may release the operands.
    CHeldValue heldA(thread.Machine(), a);
    CHeldValue heldB(thread.Machine(), b);
    SValue result;
    switch (TryMetamethod(thread, a, EMetamethod::Cmp, {&b, 1}, result))
    {
    case EMetaCall::Done:
        // _cmp's result is ordered against zero: -5 gives sign -1, and a float NaN gives an
        // unordered pair.
        if (result.m_Tag == ETag::Integer)
            order = OrderOf(result.m_Integer, int64_t(0));
        else if (result.m_Tag == ETag::Float)
            order = OrderOf(result.m_Float, 0.0f);
        else
        {
            thread.Machine().Release(result);
            return thread.ThrowText(u"_cmp must return an integer");
        }
        return true;
    case EMetaCall::Failed:
        return false;
    case EMetaCall::Absent:
        break;
    }
    // No _cmp: the type error names both operands.
    return ThrowTypeError(thread, u"cannot compare", *heldA, u"with", &*heldB);
}

} // namespace

bool Ordering(CThread& thread, EOpcode op, const SValue& a, const SValue& b, SValue& result)
{
    SOrder order;
    if (!Order(thread, a, b, order))
        return false;
    bool bTrue = false;
    // An unordered pair leaves every operator false.
    if (order.m_bOrdered)
    {
        switch (op)
        {
        case EOpcode::Lt:
            bTrue = order.m_Sign < 0;
            break;
        case EOpcode::Le:
            bTrue = order.m_Sign <= 0;
            break;
        case EOpcode::Gt:
            bTrue = order.m_Sign > 0;
            break;
        // Covers Ge, the last of the four opcodes Ordering is given.
        default:
            bTrue = order.m_Sign >= 0;
            break;
        }
    }
    result = SValue::FromBool(bTrue);
    return true;
}

bool ThreeWay(CThread& thread, const SValue& a, const SValue& b, SValue& result)
{
    SOrder order;
    if (!Order(thread, a, b, order))
        return false;
    result = SValue::FromInteger(order.m_Sign);
    return true;
}

} // namespace Tessel3D::Squirrel
