#pragma once
// A JavaScript value kept alive by native code (a function handed to native code,
// an opaque object, an environment's global). The engine drops every root it
// still has before it destroys its context; a dropped root reads as undefined.

#include <js/RootingAPI.h>
#include <js/Value.h>

#include <optional>

namespace Tessel3D
{

class CJSScripting;

class CJSRootedValue
{
public:
    CJSRootedValue(CJSScripting& engine, const JS::Value& value);
    CJSRootedValue(const CJSRootedValue&) = delete;
    CJSRootedValue& operator=(const CJSRootedValue&) = delete;
    ~CJSRootedValue();

    // Null once the engine is gone (or the root was dropped).
    CJSScripting* GetEngine() const { return m_pEngine; }
    JS::Value Get() const { return m_Value ? m_Value->get() : JS::UndefinedValue(); }
    JSObject* GetObject() const { return m_Value && m_Value->isObject() ? &m_Value->toObject() : nullptr; }
    // Lets the value go; the engine calls it for every root before it shuts down.
    void Drop();

private:
    CJSScripting* m_pEngine;
    std::optional<JS::PersistentRootedValue> m_Value;
};

} // namespace Tessel3D
