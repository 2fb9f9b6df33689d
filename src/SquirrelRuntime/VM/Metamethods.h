#pragma once
// Finding and calling metamethods. A table's metamethods are the slots of its
// delegates (never its own slots), searched along the chain; an instance's are
// the members of its class.

#include "Objects/MetamethodNames.h"
#include "Objects/Value.h"

#include <span>

namespace Tessel3D::Squirrel
{

class CMachine;
class CThread;

// A counted copy of a value. Calling script code can move the value stack, so a
// value read from a stack slot is held this way when it is needed after a call.
class CHeldValue
{
public:
    CHeldValue(CMachine& machine, const SValue& value);
    ~CHeldValue();
    CHeldValue(const CHeldValue&) = delete;
    CHeldValue& operator=(const CHeldValue&) = delete;

    const SValue& operator*() const { return m_Value; }
    // Holds value instead, releasing the old one.
    void Set(const SValue& value);

private:
    CMachine& m_Machine;
    SValue m_Value;
};

enum class EMetaCall : uint8_t
{
    Absent, // the object has no such metamethod; nothing happened
    Done,   // called; the result is the caller's
    Failed, // called, and it raised an error
};

// The metamethod of object, without a reference taken; false when it has none.
bool FindMetamethod(CMachine& machine, const SValue& object, EMetamethod metamethod, SValue& method);

// Calls method with this = self and the arguments; on success result holds the
// returned value with a reference the caller owns.
bool CallMetamethod(CThread& thread, const SValue& method, const SValue& self, std::span<const SValue> arguments,
                    SValue& result);

// Both: calls object's metamethod when it has one.
EMetaCall TryMetamethod(CThread& thread, const SValue& object, EMetamethod metamethod,
                        std::span<const SValue> arguments, SValue& result);

// After a failed _get or _set: true when it threw null, its way of saying "no
// such slot" rather than reporting an error.
bool ThrewNull(const CThread& thread);

} // namespace Tessel3D::Squirrel
