#pragma once
// Number values reused from one native call to the next. After a call, every
// argument or result value that only the call's lists still hold is taken back;
// the next conversion of a number to a dynamic value reuses one instead of
// allocating. Native code that keeps a value holds its own reference, so such a
// value is never taken back.

#include "Engine/Arguments.h"

#include <vector>

namespace Tessel3D
{

class CValuePool
{
public:
    TRef<CArgument> MakeInteger(int32_t value) { return Make(m_Integers, value); }
    TRef<CArgument> MakeLongInteger(int64_t value) { return Make(m_LongIntegers, value); }
    TRef<CArgument> MakeDouble(double value) { return Make(m_Doubles, value); }

    // Takes back the values only the list holds and empties the list (keeping its storage).
    void Recycle(CArgumentArray& values);

private:
    // Spare values kept per kind; more are released.
    static constexpr size_t MAX_SPARES = 32;

    template <class T, class V> static TRef<CArgument> Make(std::vector<TRef<T>>& spares, V value)
    {
        if (spares.empty())
            return MakeRef<T>(value);
        TRef<T> pValue = std::move(spares.back());
        spares.pop_back();
        pValue->SetValue(value);
        pValue->SetContext(nullptr);
        return pValue;
    }

    // Takes the value (of kind T) over when nothing else holds it; its reference
    // moves to the spares, so its count is not touched.
    template <class T> static void Keep(std::vector<TRef<T>>& spares, TRef<CArgument>& pValue)
    {
        if (spares.size() < MAX_SPARES && static_cast<T*>(pValue.Get())->GetRefCount() == 1)
            spares.push_back(TRef<T>::Adopt(static_cast<T*>(pValue.Detach())));
    }

    std::vector<TRef<CArgumentInteger>> m_Integers;
    std::vector<TRef<CArgumentLongInteger>> m_LongIntegers;
    std::vector<TRef<CArgumentDouble>> m_Doubles;
    // The values of the list being recycled (swapped in, so both keep their storage).
    std::vector<TRef<CArgument>> m_Released;
};

} // namespace Tessel3D
