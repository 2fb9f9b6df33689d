#pragma once
// What every wrapper that shows an engine object to native modules shares: the
// module's reference count, interface identifiers, and one wrapper per object and
// interface kind.

#include "VortanModule.h"

#include <cstring>
#include <unordered_map>

namespace Tessel3D::Modules
{

using Interfaces::GUID;

inline bool IsInterface(const GUID* pIid, const GUID& id)
{
    return std::memcmp(pIid, &id, sizeof(GUID)) == 0;
}

// Hands a new reference the caller already owns to a module's out pointer.
template <class Interface> int32_t Hand(Interface* pInterface, void** ppOut)
{
    *ppOut = pInterface;
    return VORTAN_OK;
}

// The module's count: a wrapper starts at one and deletes itself at zero.
template <class Interface> class TWrapper : public Interface
{
public:
    uint32_t AddRef() override { return ++m_Count; }
    uint32_t Release() override
    {
        const uint32_t count = --m_Count;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    TWrapper() = default;
    virtual ~TWrapper() = default;

    // Answers the wrapper's own interface; null or unknown identifiers fail.
    int32_t QueryOwnInterface(const GUID* pIid, void** ppOut, const GUID& own)
    {
        if (!ppOut || !pIid)
            return VORTAN_NULL_ARGUMENT;
        if (!IsInterface(pIid, own))
            return VORTAN_NOT_FOUND;
        AddRef();
        return Hand(static_cast<Interface*>(this), ppOut);
    }

private:
    uint32_t m_Count = 1;
};

// One wrapper per object: Wrap answers the cached wrapper with its count raised,
// or makes one. Holder is how the wrapper keeps its object: a TRef for counted
// objects, a plain pointer for the model's namespaces and classes.
template <class Derived, class Interface, class Object, class Holder> class TCachedWrapper : public TWrapper<Interface>
{
public:
    static Derived* Wrap(Object* pObject)
    {
        auto [it, bInserted] = Cache().try_emplace(pObject, nullptr);
        if (bInserted)
            it->second = new Derived(pObject);
        else
            it->second->AddRef();
        return it->second;
    }

    Object* GetWrapped() const { return Raw(m_Object); }

protected:
    explicit TCachedWrapper(Object* pObject) : m_Object(pObject) {}
    ~TCachedWrapper() override
    {
        auto it = Cache().find(GetWrapped());
        if (it != Cache().end() && it->second == this)
            Cache().erase(it);
    }

    Holder m_Object;

private:
    static Object* Raw(Object* pObject) { return pObject; }
    template <class H> static Object* Raw(const H& holder) { return holder.Get(); }

    static std::unordered_map<Object*, Derived*>& Cache()
    {
        static std::unordered_map<Object*, Derived*> s_Cache;
        return s_Cache;
    }
};

} // namespace Tessel3D::Modules
