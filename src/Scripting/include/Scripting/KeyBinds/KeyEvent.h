#pragma once
// One key report of a client as bind functions see it (class "KeyEvent").

#include "Engine/BaseObject.h"

#include <cstdint>

namespace Tessel3D
{

class CKeyEvent : public CBaseObject
{
public:
    CKeyEvent(ReflectedClass* pClass, uint32_t scanCode, uint32_t keyCode, uint32_t modifiers, uint32_t repeatCount,
              bool bDown)
        : CBaseObject(pClass), m_ScanCode(scanCode), m_KeyCode(keyCode), m_Modifiers(modifiers),
          m_RepeatCount(repeatCount), m_Down(bDown ? 1 : 0)
    {
    }

    // Scripts may set it; the server takes no action on it.
    bool m_bDefaultPrevented = false;
    uint32_t m_ScanCode;
    uint32_t m_KeyCode;
    uint32_t m_Modifiers;
    uint32_t m_RepeatCount;
    uint8_t m_Down; // 1 when the key went down, 0 when it went up
};

} // namespace Tessel3D
