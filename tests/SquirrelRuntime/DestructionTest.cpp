#include "Objects/Array.h"
#include "Objects/Machine.h"
#include "Objects/Table.h"

#include <gtest/gtest.h>

namespace Tessel3D::Squirrel
{
namespace
{

// Wraps inner in a new container of the chain's kind; the container takes over
// the caller's reference to inner and hands back its own.
using FWrap = SObject* (*)(CMachine& machine, SObject* pInner, size_t depth);

SObject* InTableSlot(CMachine& machine, SObject* pInner, size_t)
{
    CTable* pTable = CTable::New(machine, 1);
    pTable->NewSlot(machine, SValue::FromInteger(0), MakeValue(pInner));
    machine.Release(pInner);
    return pTable;
}

SObject* InArray(CMachine& machine, SObject* pInner, size_t)
{
    CArray* pArray = CArray::New(machine, 1);
    pArray->Set(machine, 0, MakeValue(pInner));
    machine.Release(pInner);
    return pArray;
}

SObject* AsDelegate(CMachine& machine, SObject* pInner, size_t)
{
    CTable* pTable = CTable::New(machine);
    pTable->SetDelegate(machine, static_cast<CTable*>(pInner));
    machine.Release(pInner);
    return pTable;
}

SObject* Alternating(CMachine& machine, SObject* pInner, size_t depth)
{
    return depth % 2 ? InArray(machine, pInner, depth) : InTableSlot(machine, pInner, depth);
}

// Under AddressSanitizer a recursive destruction would overflow the stack long
// before a million levels.
TEST(CDestructionTest, AMillionDeepChainIsFreedWithoutRecursion)
{
    constexpr size_t DEPTH = 1'000'000;
    const std::pair<const char*, FWrap> chains[] = {
        {"table slots", InTableSlot},
        {"array elements", InArray},
        {"delegates", AsDelegate},
        {"tables and arrays", Alternating},
    };
    for (const auto& [name, wrap] : chains)
    {
        SCOPED_TRACE(name);
        CMachine machine;
        SObject* pChain = CTable::New(machine);
        for (size_t depth = 1; depth <= DEPTH; ++depth)
            pChain = wrap(machine, pChain, depth);
        machine.Release(pChain);
        EXPECT_EQ(machine.Memory().Used(), 0u);
    }
}

} // namespace
} // namespace Tessel3D::Squirrel
