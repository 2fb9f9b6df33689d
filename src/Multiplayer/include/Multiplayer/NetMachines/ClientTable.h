#pragma once
// The clients of a game server: 256 slots indexed by client index, and the console
// kept beside them (it uses index 255 without taking the slot).

#include "Engine/TesselReference.h"
#include "Multiplayer/NetMachines/NetMachine.h"

#include <array>
#include <cstdint>

namespace Tessel3D
{

class CClientTable
{
public:
    static constexpr int32_t SLOT_COUNT = 256;
    using Slots = std::array<TRef<CNetMachine>, SLOT_COUNT>;

    // The client in the slot; null for an empty slot or an index outside 0..255.
    CNetMachine* Get(int32_t index) const;
    // The client of a transport peer, or null (the console has no peer).
    CNetMachine* FindByPeer(NetPeer peer) const;
    // The lowest empty slot, or -1 when all are taken.
    int32_t FindFreeSlot() const;
    // Takes a reference on the client, which must not be null.
    void Set(int32_t index, CNetMachine* pClient);
    // Empties the slot; the client goes when its last reference does.
    void Clear(int32_t index);
    // Slots in index order, empty ones included.
    const Slots& GetSlots() const { return m_Slots; }

    CNetMachine* GetConsole() const { return m_pConsole.Get(); }
    void SetConsole(CNetMachine* pConsole) { m_pConsole = TRef<CNetMachine>(pConsole); }

private:
    Slots m_Slots;
    TRef<CNetMachine> m_pConsole;
};

} // namespace Tessel3D
