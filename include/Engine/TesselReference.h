#pragma once
// Strong reference holder for CRefCounted objects. Weak references to scriptable
// objects are TWeakRef in BaseObject.h.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Tessel3D
{

template <class T> class TRef
{
public:
    TRef() = default;
    TRef(std::nullptr_t) {}
    // Takes a new reference on p.
    explicit TRef(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    TRef(const TRef& other) : TRef(other.m_p) {}
    TRef(TRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TRef(const TRef<U>& other) : TRef(other.Get())
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TRef(TRef<U>&& other) noexcept : m_p(other.Detach())
    {
    }
    ~TRef() { Reset(); }

    TRef& operator=(const TRef& other)
    {
        TRef(other).Swap(*this);
        return *this;
    }
    TRef& operator=(TRef&& other) noexcept
    {
        TRef(std::move(other)).Swap(*this);
        return *this;
    }

    // Takes over a reference the caller already owns (a freshly constructed object).
    static TRef Adopt(T* p)
    {
        TRef ref;
        ref.m_p = p;
        return ref;
    }
    // Gives up the held reference without releasing it.
    T* Detach() { return std::exchange(m_p, nullptr); }

    void Reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    void Swap(TRef& other) noexcept { std::swap(m_p, other.m_p); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const TRef& other) const { return m_p == other.m_p; }
    bool operator==(const T* p) const { return m_p == p; }

private:
    T* m_p = nullptr;
};

// Constructs an object and adopts its initial reference.
template <class T, class... Args> TRef<T> MakeRef(Args&&... args)
{
    return TRef<T>::Adopt(new T(std::forward<Args>(args)...));
}

} // namespace Tessel3D
