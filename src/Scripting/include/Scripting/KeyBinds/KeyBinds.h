#pragma once
// Key binds: script functions called when a connected player presses or releases
// a key (matched on the key code). Binds removed while a dispatch runs are only
// flagged, and deleted when the last dispatch ends.

#include "Engine/Function.h"
#include "Engine/TesselReference.h"
#include "Scripting/KeyBinds/KeyEvent.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Tessel3D
{

class CResource;
class CScriptingHost;

enum EKeyState : uint32_t
{
    KEYSTATE_UP = 0,
    KEYSTATE_DOWN = 1,
    KEYSTATE_BOTH = 2,
};

class CKeyBind
{
public:
    CKeyBind(CResource* pResource, uint32_t keyCode, uint32_t keyState, bool bRepeat)
        : m_pResource(pResource), m_KeyCode(keyCode), m_KeyState(keyState), m_bRepeat(bRepeat)
    {
    }
    CKeyBind(const CKeyBind&) = delete;
    CKeyBind& operator=(const CKeyBind&) = delete;
    virtual ~CKeyBind() = default;

    virtual void Handle(CBaseObject* pClient, CKeyEvent* pEvent) = 0;

    // Auto-repeated reports (repeat count 1 or more) only fire binds made for them;
    // the state picks key-down, key-up or both.
    bool FiresFor(uint32_t repeatCount, bool bDown) const;

    CResource* GetResource() const { return m_pResource; }
    uint32_t GetKeyCode() const { return m_KeyCode; }

private:
    friend class CKeyBinds;

    bool m_bRemoved = false;
    CResource* m_pResource;
    uint32_t m_KeyCode;
    uint32_t m_KeyState;
    bool m_bRepeat;
};

class CKeyBinds;

// Calls a script function with the key event and, when the binds pass the client,
// the issuing client (or null).
class CScriptKeyBind : public CKeyBind
{
public:
    CScriptKeyBind(CKeyBinds* pKeyBinds, CResource* pResource, uint32_t keyCode, uint32_t keyState, bool bRepeat,
                   CFunction* pFunction)
        : CKeyBind(pResource, keyCode, keyState, bRepeat), m_pKeyBinds(pKeyBinds), m_pFunction(pFunction)
    {
    }

    void Handle(CBaseObject* pClient, CKeyEvent* pEvent) override;

private:
    CKeyBinds* m_pKeyBinds;
    TRef<CFunction> m_pFunction;
};

class CKeyBinds
{
public:
    // Registers the class "KeyEvent" and the bind functions on the host's root namespace.
    explicit CKeyBinds(CScriptingHost& host);
    CKeyBinds(const CKeyBinds&) = delete;
    CKeyBinds& operator=(const CKeyBinds&) = delete;
    ~CKeyBinds();

    void AddBind(std::unique_ptr<CKeyBind> pBind);
    // The resource's binds of the key code; true if any was removed.
    bool RemoveBinds(uint32_t keyCode, CResource* pResource);
    // Every bind of the resource; true if any was removed.
    bool RemoveResourceBinds(CResource* pResource);
    // Deletes every bind (or flags it while a dispatch runs).
    void Clear();

    // Calls the binds of the key code that fire for the report, in the order they
    // were added; binds added meanwhile wait for the next report. True if one ran.
    bool DispatchKey(CBaseObject* pClient, uint32_t scanCode, uint32_t keyCode, uint32_t modifiers,
                     uint32_t repeatCount, bool bDown);

    bool IsPassingClient() const { return m_bPassClient; }
    void SetPassClient(bool bPassClient) { m_bPassClient = bPassClient; }
    ReflectedClass* GetKeyEventClass() const { return m_pKeyEventClass; }

private:
    template <class Predicate> bool RemoveIf(Predicate matches);
    void DeleteRemoved();

    bool m_bPassClient = false;
    int32_t m_iIterating = 0;
    std::multimap<uint32_t, std::unique_ptr<CKeyBind>> m_Binds;
    ReflectedClass* m_pKeyEventClass;
};

} // namespace Tessel3D
