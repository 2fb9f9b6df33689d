#pragma once
// The link between a native object and its one JavaScript wrapper. While native
// code holds the object, the wrapper is rooted; when the native count reaches
// zero, the wrapper is let go and the object lives until the wrapper is
// finalised. A prototype's link has no native object.

#include "Engine/BaseObject.h"

#include <js/RootingAPI.h>

#include <optional>

namespace Tessel3D
{

class CJSScripting;

class CJSReferenceable final : public IUserData
{
public:
    // Links the wrapper to the object (null for a prototype) and roots it.
    CJSReferenceable(CJSScripting& engine, CBaseObject* pObject, JSObject* pWrapper, bool bSealed);
    ~CJSReferenceable() override;

    // The object's wrapper, made on first use in the class realm and given in the
    // current realm; null for no object, an object of a class without JavaScript
    // data, or a failure (an exception may be pending then).
    static JSObject* Get(JSContext* cx, CBaseObject* pObject);
    // Links a wrapper made by a constructor to its new native object; null when
    // the object already has a wrapper.
    static CJSReferenceable* Set(JSContext* cx, JS::HandleObject wrapper, CBaseObject* pObject, bool bSealed);
    // The link in a wrapper's slot, or null for any other object.
    static CJSReferenceable* Of(JSObject* pWrapper);

    // The native count reached zero: unroots the wrapper; true (keep the object)
    // while the wrapper has not been finalised.
    bool KeepAlive() override;
    // The wrapper's finaliser (every reflected class's finalise hook).
    static void Finalise(JS::GCContext* gcx, JSObject* pWrapper);
    // After a collection: the wrapper's new address, or null when it died.
    void UpdateWeakPointer(JSTracer* trc);

    CBaseObject* GetObject() const { return m_pObject; }
    bool IsSealed() const { return m_bSealed; }
    void SetSealed(bool bSealed) { m_bSealed = bSealed; }
    void Unroot() { m_Strong.reset(); }

    // The wrapper, or null once it died. Wrappers are never in the nursery (their
    // class has a finaliser), so the weak pointer only moves when the collector
    // compacts the heap.
    JSObject* GetWrapper() const;

private:
    CJSScripting& m_Engine;
    CBaseObject* m_pObject;
    std::optional<JS::PersistentRootedObject> m_Strong;
    JSObject* m_pWeak;
    bool m_bSealed;
    bool m_bWrapperAlive = true;
};

} // namespace Tessel3D
