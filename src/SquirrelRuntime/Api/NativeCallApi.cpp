// Native closures and what a native function sees of its call, as handles.

#include "Api/MachineState.h"
#include "Objects/Closure.h"
#include "Objects/ThreadState.h"
#include "VM/NativeCall.h"

#include <vector>

namespace Tessel3D::Squirrel::Api
{

namespace
{

// Null unless the handle is a live native closure.
CNativeClosure* AsNativeClosure(const CHandle& closure)
{
    return closure.GetType() == EType::NativeClosure && closure.IsLive()
               ? static_cast<CNativeClosure*>(View(closure).m_pObject)
               : nullptr;
}

} // namespace

CHandle NewNativeClosure(const MachineLink& pLink, NativeFunction pFunction, std::u16string_view name,
                         std::span<const CHandle> freeVariables)
{
    // The free variables are passed as plain values, without references of their own.
    std::vector<SValue> values;
    values.reserve(freeVariables.size());
    for (const CHandle& variable : freeVariables)
        values.push_back(View(variable));
    CNativeClosure* pClosure = CNativeClosure::New(pLink->m_pState->m_Machine, pFunction, std::u16string(name), values);
    return pClosure ? Adopt(pLink, MakeValue(pClosure)) : CHandle();
}

bool SetParamsCheck(const CHandle& closure, int32_t count, std::string_view mask)
{
    // The API's MATCH_MASK and the closure's must be the same value, or this does not compile.
    static_assert(MATCH_MASK == CNativeClosure::MATCH_MASK);
    CNativeClosure* pClosure = AsNativeClosure(closure);
    // False for anything but a live native closure, or when the closure rejects the count and
    // mask.
    return pClosure && pClosure->SetParamsCheck(count, mask);
}

NativeFunction GetNativeFunction(const CHandle& closure)
{
    CNativeClosure* pClosure = AsNativeClosure(closure);
    return pClosure ? pClosure->Function() : nullptr;
}

CHandle GetFreeVariable(const CHandle& closure, uint32_t index)
{
    CNativeClosure* pClosure = AsNativeClosure(closure);
    // An index past the last free variable gives a null handle.
    if (!pClosure || index >= pClosure->FreeVariables().size())
        return {};
    return Wrap(closure.GetLink(), pClosure->FreeVariables()[index]);
}

CThread& GetThread(CNativeCall& call)
{
    return call.GetThread();
}

uint32_t GetArgumentCount(CNativeCall& call)
{
    return call.GetArgumentCount();
}

CHandle GetArgument(CNativeCall& call, uint32_t index)
{
    // Wrap gives the handle its own reference, so it can outlive the native call.
    return Wrap(GetLink(call.GetThread()), call.GetArgument(index));
}

bool GetIntegerArgument(CNativeCall& call, uint32_t index, int64_t& value)
{
    const SValue& argument = call.GetArgument(index);
    // Only a true integer is accepted: a float argument returns false and value is left unchanged.
    if (argument.m_Tag != ETag::Integer)
        return false;
    value = argument.m_Integer;
    return true;
}

CHandle GetFreeVariable(CNativeCall& call, uint32_t index)
{
    return Wrap(GetLink(call.GetThread()), call.GetFreeVariable(index));
}

void* GetFreeUserPointer(CNativeCall& call, uint32_t index)
{
    const SValue& variable = call.GetFreeVariable(index);
    // Any free variable that is not a user pointer gives null.
    return variable.m_Tag == ETag::UserPointer ? variable.m_pUserPointer : nullptr;
}

ENativeResult Return(CNativeCall& call, const CHandle& value)
{
    return call.Return(View(value));
}

ENativeResult ReturnInteger(CNativeCall& call, int64_t value)
{
    return call.Return(SValue::FromInteger(value));
}

ENativeResult ReturnNull(CNativeCall& call)
{
    return call.ReturnNull();
}

ENativeResult ThrowError(CNativeCall& call, std::u16string_view message)
{
    return call.ThrowError(message);
}

ENativeResult Throw(CNativeCall& call, const CHandle& error)
{
    return call.Throw(View(error));
}

} // namespace Tessel3D::Squirrel::Api
