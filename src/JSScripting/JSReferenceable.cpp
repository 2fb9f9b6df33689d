/*
 * Keeps a native object and its wrapper alive together. Get finds the wrapper through the object's
 * user data or makes a sealed one in the class realm, and a new link roots its wrapper. When the
 * native count reaches zero, KeepAlive unroots the wrapper so the collector may finalise it.
 * Finalise then frees the link, defers the object's release, or detaches the link so the object
 * outlives its wrapper. UpdateWeakPointer follows the wrapper across compaction.
 */
#include "JSReferenceable.h"

#include "JSClasses.h"
#include "JSScripting.h"

#include "Engine/Assert.h"

#include <js/GCAPI.h>
#include <js/Object.h>

namespace Tessel3D
{

namespace
{

// Creating a wrapper may fail while the heap is short; each failure lets the
// collector run before the next try.
constexpr int MAX_WRAPPER_ATTEMPTS = 10;

} // namespace

CJSReferenceable::CJSReferenceable(CJSScripting& engine, CBaseObject* pObject, JSObject* pWrapper, bool bSealed)
    : m_Engine(engine), m_pObject(pObject), m_pWeak(pWrapper), m_bSealed(bSealed)
{
    // The link starts rooted. Slot 0 lets Of and Finalise get back from the wrapper to this link.
    m_Strong.emplace(engine.GetContext(), pWrapper);
    JS::SetReservedSlot(pWrapper, 0, JS::PrivateValue(this));
    engine.AddReferenceable(this);
}

CJSReferenceable::~CJSReferenceable()
{
    // After finalisation the wrapper is gone and left alone. Otherwise the cleared slot makes Of
    // return null, so the leftover wrapper's methods get a null `this` and its finaliser finds no
    // link.
    m_Engine.RemoveReferenceable(this);
    // A native object deleted outright leaves a wrapper behind: it forgets the object.
    if (m_bWrapperAlive)
    {
        if (JSObject* pWrapper = GetWrapper())
            JS::SetReservedSlot(pWrapper, 0, JS::UndefinedValue());
    }
}

JSObject* CJSReferenceable::GetWrapper() const
{
    if (m_Strong)
        return m_Strong->get();
    // The read barrier keeps an incremental collection in progress from freeing a wrapper that
    // native code has just read.
    if (m_pWeak)
        JS::ExposeObjectToActiveJS(m_pWeak);
    return m_pWeak;
}

CJSReferenceable* CJSReferenceable::Of(JSObject* pWrapper)
{
    // The class check confines the slot read to objects of reflected classes; any other object
    // gives null.
    return SJSClassRecord::Of(pWrapper) ? JS::GetMaybePtrFromReservedSlot<CJSReferenceable>(pWrapper, 0) : nullptr;
}

JSObject* CJSReferenceable::Get(JSContext* cx, CBaseObject* pObject)
{
    if (!pObject)
        return nullptr;
    JS::RootedObject wrapper(cx);
    // An existing link is reused, so an object never gets a second wrapper. A link whose wrapper
    // has died gives null rather than a new wrapper.
    if (auto* pLink = static_cast<CJSReferenceable*>(pObject->GetUserData(EUserDataSlot::JavaScript)))
    {
        wrapper = pLink->GetWrapper();
        if (!wrapper)
            return nullptr;
    }
    else
    {
        CJSScripting& engine = CJSScripting::FromContext(cx);
        ReflectedClass* pType = pObject->GetClass();
        CJSScriptingClass* pScriptClass = pType ? engine.GetScriptingClass(*pType) : nullptr;
        TESSEL_ASSERT(pScriptClass);
        if (!pScriptClass)
            return nullptr;
        // The wrapper is made in the class realm next to its prototype. JS_WrapObject below gives
        // the caller's realm a wrapper for it.
        JSAutoRealm realm(cx, engine.GetClassGlobal());
        JS::RootedObject prototype(cx, pScriptClass->GetPrototype());
        // A failed NewObject leaves wrapper null, so the loop tries again, up to
        // MAX_WRAPPER_ATTEMPTS times.
        for (int attempt = 0; attempt < MAX_WRAPPER_ATTEMPTS && !wrapper; ++attempt)
            wrapper = pScriptClass->NewObject(cx, prototype);
        if (!wrapper)
            return nullptr;
        pObject->SetUserData(EUserDataSlot::JavaScript, new CJSReferenceable(engine, pObject, wrapper, true));
    }
    return JS_WrapObject(cx, &wrapper) ? wrapper.get() : nullptr;
}

CJSReferenceable* CJSReferenceable::Set(JSContext* cx, JS::HandleObject wrapper, CBaseObject* pObject, bool bSealed)
{
    // A null object, or one that already has a link, gives null and leaves its existing wrapper
    // unchanged.
    if (!pObject || pObject->GetUserData(EUserDataSlot::JavaScript))
        return nullptr;
    auto* pLink = new CJSReferenceable(CJSScripting::FromContext(cx), pObject, wrapper, bSealed);
    pObject->SetUserData(EUserDataSlot::JavaScript, pLink);
    return pLink;
}

bool CJSReferenceable::KeepAlive()
{
    Unroot();
    // Returns true until Finalise clears the flag.
    return m_bWrapperAlive;
}

void CJSReferenceable::Finalise(JS::GCContext*, JSObject* pWrapper)
{
    // The count drops for every finalised object of the class, the prototype and unlinked wrappers
    // included.
    if (SJSClassRecord* pRecord = SJSClassRecord::Of(pWrapper))
        --pRecord->m_LiveObjects;
    CJSReferenceable* pLink = Of(pWrapper);
    if (!pLink)
        return;
    pLink->m_bWrapperAlive = false;
    pLink->m_pWeak = nullptr;
    CBaseObject* pObject = pLink->m_pObject;
    // A prototype's link has no object and is simply deleted. An object whose native count is zero
    // gets one reference back, which is released after the collection; the link now reports a dead
    // wrapper, so KeepAlive lets the object go. An object still held natively loses only its link,
    // and a later Get makes it a fresh wrapper.
    if (!pObject)
        delete pLink;
    else if (pObject->GetRefCount() == 0)
    {
        // Released outside the collector; the link then lets it be destroyed.
        pObject->AddRef();
        CJSScripting::ReleaseAfterCollection(pObject);
    }
    else
        delete pObject->DetachUserData(EUserDataSlot::JavaScript);
}

void CJSReferenceable::UpdateWeakPointer(JSTracer* trc)
{
    // The pointer becomes null when the wrapper did not survive.
    if (m_pWeak)
        JS_UpdateWeakPointerAfterGCUnbarriered(trc, &m_pWeak);
}

} // namespace Tessel3D
