/*
 * Recycles the values of a spent argument array, keeping integer, long integer and double values
 * for reuse and dropping the rest.
 */
#include "Engine/ValuePool.h"

namespace Tessel3D
{

void CValuePool::Recycle(CArgumentArray& values)
{
    // Swapping takes all elements out of values in one step; m_Released is emptied again at the
    // end.
    values.SwapElements(m_Released);
    for (TRef<CArgument>& pValue : m_Released)
    {
        if (!pValue)
            continue;
        switch (pValue->GetType())
        {
        case ARGUMENT_INTEGER:
            Keep(m_Integers, pValue);
            break;
        case ARGUMENT_LONGINTEGER:
            Keep(m_LongIntegers, pValue);
            break;
        case ARGUMENT_DOUBLE:
            Keep(m_Doubles, pValue);
            break;
        default:
            break;
        }
    }
    m_Released.clear();
}

} // namespace Tessel3D
