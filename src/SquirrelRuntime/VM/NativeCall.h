#pragma once
// What a native function sees of its call: the arguments (1 is this) and the way
// to give a result or raise an error.

#include "Objects/Closure.h"
#include "Objects/Value.h"

#include <string_view>

namespace Tessel3D::Squirrel
{

class CThread;

class CNativeCall
{
public:
    CNativeCall(CThread& thread, const CNativeClosure& closure, size_t base, uint32_t argumentCount)
        : m_Thread(thread), m_Closure(closure), m_Base(base), m_ArgumentCount(argumentCount)
    {
    }
    CNativeCall(const CNativeCall&) = delete;
    CNativeCall& operator=(const CNativeCall&) = delete;
    ~CNativeCall();

    CThread& GetThread() { return m_Thread; }
    // this included.
    uint32_t GetArgumentCount() const { return m_ArgumentCount; }
    // 1 is this; index <= GetArgumentCount().
    const SValue& GetArgument(uint32_t index) const;
    // The closure's free variables, from 0.
    const SValue& GetFreeVariable(uint32_t index) const { return m_Closure.FreeVariables()[index]; }
    uint32_t GetFreeVariableCount() const { return uint32_t(m_Closure.FreeVariables().size()); }

    ENativeResult Return(const SValue& value);
    ENativeResult ReturnNull() { return ENativeResult::NoResult; }
    ENativeResult Throw(const SValue& error);
    ENativeResult ThrowError(std::u16string_view message);

    // Hands the returned value, with its reference, to the caller.
    SValue TakeResult();

private:
    CThread& m_Thread;
    const CNativeClosure& m_Closure;
    size_t m_Base;
    uint32_t m_ArgumentCount;
    SValue m_Result;
};

} // namespace Tessel3D::Squirrel
