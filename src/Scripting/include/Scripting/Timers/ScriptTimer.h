#pragma once
// A script timer (class "Timer"): calls its function with its arguments after an
// interval of frame time, once or repeatedly. While scheduled the registry holds a
// reference; the script holds its own through the returned object.

#include "Engine/Arguments.h"
#include "Engine/BaseObject.h"
#include "Engine/Function.h"
#include "Engine/TesselReference.h"

#include <cstdint>

namespace Tessel3D
{
class CResource;
}

namespace Tessel3D::TimerHandlers
{

class CScriptTimer : public CBaseObject
{
public:
    // Runs left for an interval: it never runs out.
    static constexpr int32_t UNLIMITED_RUNS = 0;

    CScriptTimer(ReflectedClass* pClass, CResource* pResource, double interval, int32_t runs, CFunction* pFunction,
                 TRef<CArgumentArray> pArguments)
        : CBaseObject(pClass), m_pResource(pResource), m_Interval(interval), m_RemainingRuns(runs),
          m_pArguments(std::move(pArguments)), m_pFunction(pFunction)
    {
    }

    CResource* GetResource() const { return m_pResource; }

private:
    friend class CTimerRegistry;

    CResource* m_pResource;
    int32_t m_Slot = -1;
    double m_Interval; // seconds
    double m_Elapsed = 0.0;
    int32_t m_RemainingRuns;
    // The registry frame in which the timer was scheduled; that frame does not advance it.
    uint64_t m_ScheduledFrame = 0;
    TRef<CArgumentArray> m_pArguments;
    TRef<CFunction> m_pFunction;
};

} // namespace Tessel3D::TimerHandlers
