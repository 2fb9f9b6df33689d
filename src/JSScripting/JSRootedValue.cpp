/*
 * Roots a value for native code and registers it with the engine, which calls Drop before shutting
 * down; after that, destruction no longer unregisters.
 */
#include "JSRootedValue.h"

#include "JSScripting.h"

namespace Tessel3D
{

CJSRootedValue::CJSRootedValue(CJSScripting& engine, const JS::Value& value) : m_pEngine(&engine)
{
    m_Value.emplace(engine.GetContext(), value);
    engine.AddRoot(this);
}

CJSRootedValue::~CJSRootedValue()
{
    if (m_pEngine)
        m_pEngine->RemoveRoot(this);
}

void CJSRootedValue::Drop()
{
    m_Value.reset();
    m_pEngine = nullptr;
}

} // namespace Tessel3D
