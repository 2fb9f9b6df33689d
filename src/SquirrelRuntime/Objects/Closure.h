#pragma once
// Callable values. A script closure is a prototype made callable (free variables,
// defaults and bound environments join later); a native closure is a C++ function
// with the name stack levels show for it.

#include "Objects/Object.h"

#include <string>

namespace Tessel3D::Squirrel
{

class CPrototype;
class CNativeCall;

class CClosure : public SObject
{
public:
    // The closure holds a reference to the prototype; the caller owns one to the
    // closure. Null when the memory limit refuses it.
    static CClosure* New(CMachine& machine, CPrototype* pPrototype);
    static void Free(CMachine& machine, CClosure* pClosure);

    CPrototype& Prototype() const { return *m_pPrototype; }

private:
    explicit CClosure(CPrototype* pPrototype) : SObject(ETag::Closure), m_pPrototype(pPrototype) {}

    CPrototype* m_pPrototype;
};

enum class ENativeResult : uint8_t
{
    Result,   // Return was called
    NoResult, // the call gives null
    Error,    // an error was thrown
};

using NativeFunction = ENativeResult (*)(CNativeCall& call);

class CNativeClosure : public SObject
{
public:
    static CNativeClosure* New(CMachine& machine, NativeFunction pFunction, std::u16string name);
    static void Free(CMachine& machine, CNativeClosure* pClosure);

    NativeFunction Function() const { return m_pFunction; }
    const std::u16string& Name() const { return m_Name; }

private:
    CNativeClosure(NativeFunction pFunction, std::u16string name)
        : SObject(ETag::NativeClosure), m_pFunction(pFunction), m_Name(std::move(name))
    {
    }

    NativeFunction m_pFunction;
    std::u16string m_Name;
};

} // namespace Tessel3D::Squirrel
