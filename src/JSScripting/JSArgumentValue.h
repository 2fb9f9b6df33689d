#pragma once
// A dynamic value holding a JavaScript object that has no other dynamic form (a
// plain object, a Map, a Date...), so it can travel through native code and come
// back to a script as the same object. A copy refers to the same object.

#include "JSRootedValue.h"

#include "Engine/Arguments.h"

#include <memory>

namespace Tessel3D
{

class CArgumentJSValue final : public CArgument
{
public:
    CArgumentJSValue(CJSScripting& engine, const JS::Value& value) : CArgument(ARGUMENT_JSVALUE), m_Value(engine, value)
    {
    }

    // Null once the engine is gone.
    TRef<CArgument> Clone() const override
    {
        CJSScripting* pEngine = m_Value.GetEngine();
        return pEngine ? MakeCopy<CArgumentJSValue>(*pEngine, m_Value.Get()) : nullptr;
    }

    // Undefined once the engine is gone.
    JS::Value Get() const { return m_Value.Get(); }

private:
    CJSRootedValue m_Value;
};

} // namespace Tessel3D
