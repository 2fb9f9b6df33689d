#pragma once
// Base of every object a script can hold: reference counted, tagged with its
// reflected class, linked to one script-side companion per engine, and weakly
// referable (weak references become null when the object is destroyed).

#include "Engine/RefCounted.h"

#include <memory>
#include <unordered_set>
#include <utility>

namespace Tessel3D
{

class ReflectedClass;
class CArgument;

// Script-side companion of a native object (one per engine).
class IUserData
{
public:
    virtual ~IUserData() = default;
    // Asked when the native object's count reaches zero: true keeps it alive
    // because a script wrapper still holds it (the wrapper's finaliser deletes it).
    virtual bool KeepAlive() { return false; }
};

// Companion slots; only the JavaScript companion is asked KeepAlive.
enum class EUserDataSlot
{
    Lua = 0,
    JavaScript = 1,
    Squirrel = 2,
    Module = 3,
};
constexpr int USERDATA_SLOT_COUNT = 4;

class CBaseObject : public CRefCounted
{
public:
    explicit CBaseObject(ReflectedClass* pClass = nullptr) : m_pClass(pClass) {}
    ~CBaseObject() override;

    uint32_t Release() override;

    virtual ReflectedClass* GetClass() const { return m_pClass; }
    // A new dynamic value referring to this object and holding one reference to it:
    // an instance value for ordinary objects (replicated elements make element values).
    virtual CArgument* CreateArgument();

    void SetClass(ReflectedClass* pClass) { m_pClass = pClass; }
    bool IsDestroying() const { return m_bDestroying; }

    IUserData* GetUserData(EUserDataSlot slot) const { return m_UserData[static_cast<int>(slot)].get(); }
    // Takes ownership; a companion already in the slot is destroyed.
    void SetUserData(EUserDataSlot slot, IUserData* pUserData);
    // Gives up ownership of the companion in the slot without destroying it.
    IUserData* DetachUserData(EUserDataSlot slot) { return m_UserData[static_cast<int>(slot)].release(); }

    // Weak-reference cells: each points at a pointer that refers to this object
    // and is set to null when the object is destroyed.
    void AddWeakReference(CBaseObject** ppReference);
    void RemoveWeakReference(CBaseObject** ppReference);

    // Runs the destruction sequence (destroying flag, weak references cleared,
    // companions destroyed) and deletes the object. Used by Release and by an
    // engine that deletes an object its companion kept alive.
    void Destroy();
    // Sets every weak reference to null now, while the object lives on (an element
    // leaving the world is gone for whoever only watched it).
    void ClearWeakReferences();

private:
    ReflectedClass* m_pClass;
    bool m_bDestroying = false;
    std::unique_ptr<IUserData> m_UserData[USERDATA_SLOT_COUNT];
    std::unique_ptr<std::unordered_set<CBaseObject**>> m_pWeakReferences;
};

// Weak reference to a CBaseObject (or a class derived from it): reads as null
// once the object is destroyed. Main thread only.
template <class T> class TWeakRef
{
public:
    TWeakRef() = default;
    TWeakRef(T* p) { Set(p); }
    TWeakRef(const TWeakRef& other) { Set(other.Get()); }
    TWeakRef& operator=(const TWeakRef& other)
    {
        Set(other.Get());
        return *this;
    }
    TWeakRef& operator=(T* p)
    {
        Set(p);
        return *this;
    }
    ~TWeakRef() { Set(nullptr); }

    void Set(T* p)
    {
        if (m_p == p)
            return;
        if (m_p)
            m_p->RemoveWeakReference(&m_p);
        m_p = p;
        if (m_p)
            m_p->AddWeakReference(&m_p);
    }

    T* Get() const { return static_cast<T*>(m_p); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return m_p != nullptr; }

private:
    CBaseObject* m_p = nullptr;
};

} // namespace Tessel3D
