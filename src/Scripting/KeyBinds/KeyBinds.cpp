/*
 * Stores key binds by key code, with several binds allowed per key, and dispatches key events to
 * them. m_iIterating counts the dispatches in progress, and while it is non-zero removal only
 * flags binds. The outermost dispatch erases the flagged binds when it ends, which keeps the
 * pointer snapshot in DispatchKey valid even when a handler unbinds keys or dispatches again.
 */
#include "Scripting/KeyBinds/KeyBinds.h"
#include "Engine/Arguments.h"
#include "Engine/Assert.h"
#include "Engine/ScriptingHost.h"
#include "KeyBinds/KeyBindFunctions.h"

#include <vector>

namespace Tessel3D
{

bool CKeyBind::FiresFor(uint32_t repeatCount, bool bDown) const
{
    // Without the repeat flag any event with a repeat count of 1 or more is ignored: count 0 may
    // fire, count 1 does not.
    if (!m_bRepeat && repeatCount >= 1)
        return false;
    // KEYSTATE_BOTH fires on press and on release; DOWN and UP fire only on the matching bDown.
    return m_KeyState == KEYSTATE_BOTH || (m_KeyState == KEYSTATE_DOWN && bDown) ||
           (m_KeyState == KEYSTATE_UP && !bDown);
}

void CScriptKeyBind::Handle(CBaseObject* pClient, CKeyEvent* pEvent)
{
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pEvent);
    // The client object is appended only in that mode, so the handler's second argument depends on
    // the CKeyBinds setting.
    if (m_pKeyBinds->IsPassingClient())
        pArguments->AppendObject(pClient);
    m_pFunction->Call(pArguments.Get(), nullptr);
}

CKeyBinds::CKeyBinds(CScriptingHost& host)
{
    m_pKeyEventClass = &host.GetRoot().AddClass("KeyEvent");
    RegisterKeyBindFunctions(*this, host.GetRoot());
}

CKeyBinds::~CKeyBinds()
{
    TESSEL_ASSERT(m_iIterating == 0);
}

void CKeyBinds::AddBind(std::unique_ptr<CKeyBind> pBind)
{
    uint32_t keyCode = pBind->GetKeyCode();
    m_Binds.emplace(keyCode, std::move(pBind));
}

template <class Predicate> bool CKeyBinds::RemoveIf(Predicate matches)
{
    bool bRemoved = false;
    for (auto it = m_Binds.begin(); it != m_Binds.end();)
    {
        CKeyBind& bind = *it->second;
        // Binds that are already flagged are skipped, so they are not reported as removed a second
        // time.
        if (bind.m_bRemoved || !matches(bind))
        {
            ++it;
            continue;
        }
        bRemoved = true;
        if (m_iIterating > 0)
        {
            bind.m_bRemoved = true;
            ++it;
        }
        else
            it = m_Binds.erase(it);
    }
    return bRemoved;
}

bool CKeyBinds::RemoveBinds(uint32_t keyCode, CResource* pResource)
{
    return RemoveIf([&](const CKeyBind& bind) { return bind.m_KeyCode == keyCode && bind.m_pResource == pResource; });
}

bool CKeyBinds::RemoveResourceBinds(CResource* pResource)
{
    return RemoveIf([&](const CKeyBind& bind) { return bind.m_pResource == pResource; });
}

void CKeyBinds::Clear()
{
    // During a dispatch this only flags every bind; they are erased when the outermost dispatch
    // finishes.
    RemoveIf([](const CKeyBind&) { return true; });
}

void CKeyBinds::DeleteRemoved()
{
    std::erase_if(m_Binds, [](const auto& entry) { return entry.second->m_bRemoved; });
}

bool CKeyBinds::DispatchKey(CBaseObject* pClient, uint32_t scanCode, uint32_t keyCode, uint32_t modifiers,
                            uint32_t repeatCount, bool bDown)
{
    auto pEvent = MakeRef<CKeyEvent>(m_pKeyEventClass, scanCode, keyCode, modifiers, repeatCount, bDown);
    // Flagged binds stay in the map until the walk ends, so these pointers stay valid.
    std::vector<CKeyBind*> binds;
    auto [first, last] = m_Binds.equal_range(keyCode);
    for (auto it = first; it != last; ++it)
        binds.push_back(it->second.get());

    ++m_iIterating;
    bool bHandled = false;
    for (CKeyBind* pBind : binds)
    {
        // Binds added by a handler are not in the snapshot and first fire on the next dispatch.
        if (pBind->m_bRemoved || !pBind->FiresFor(repeatCount, bDown))
            continue;
        pBind->Handle(pClient, pEvent.Get());
        bHandled = true;
    }
    if (--m_iIterating == 0)
        DeleteRemoved();
    return bHandled;
}

} // namespace Tessel3D
