/*
 * Provides two native functions for the base library that drive the machine's cycle collector;
 * CollectorFunctions exposes them as a span of entries to register. collectgarbage runs a
 * collection and returns the count CollectGarbage reports. resurrectunreachable returns the array
 * ResurrectUnreachable builds, or null when it gives none.
 */
#include "Library/CollectorLib.h"

#include "Objects/Array.h"
#include "Objects/Collector.h"
#include "Objects/Machine.h"
#include "Objects/ThreadState.h"
#include "VM/NativeCall.h"

namespace Tessel3D::Squirrel
{

namespace
{

ENativeResult CollectGarbageFunction(CNativeCall& call)
{
    // The size_t count is converted to a script integer.
    size_t freed = call.GetThread().Machine().CollectGarbage();
    return call.Return(SValue::FromInteger(int64_t(freed)));
}

ENativeResult ResurrectUnreachableFunction(CNativeCall& call)
{
    CMachine& machine = call.GetThread().Machine();
    bool bOutOfMemory = false;
    CArray* pGarbage = ResurrectUnreachable(machine, bOutOfMemory);
    // A failure is told apart from an empty result by the flag, not by the null pointer.
    if (bOutOfMemory)
        return call.ThrowError(u"out of memory");
    if (!pGarbage)
        return call.ReturnNull();
    call.Return(MakeValue(pGarbage));
    // The result is set before the reference from ResurrectUnreachable is dropped, so the array is
    // not freed in between.
    machine.Release(pGarbage);
    return ENativeResult::Result;
}

constexpr SNativeEntry COLLECTOR_FUNCTIONS[] = {
    {"collectgarbage", &CollectGarbageFunction, 1, nullptr},
    {"resurrectunreachable", &ResurrectUnreachableFunction, 1, nullptr},
};

} // namespace

std::span<const SNativeEntry> CollectorFunctions()
{
    return COLLECTOR_FUNCTIONS;
}

} // namespace Tessel3D::Squirrel
