#pragma once
// One party the server talks to: a connected game client or the server's own
// console. It carries the client's identity, its flags, a small data map mirrored
// to every client, and the send path to its transport peer. Scripts see it as the
// class "Client"; game servers derive their client records from it.

#include "Engine/Arguments.h"
#include "Engine/BaseObject.h"
#include "Multiplayer/Transport/NetServer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Tessel3D
{

class CNetObject;
class CNetObjectMgr;

// Network id of no element.
constexpr int32_t INVALID_NETWORK_ID = -1;
// Client index of no client.
constexpr int32_t INVALID_CLIENT_ID = -1;

class CNetMachine : public CBaseObject
{
public:
    // Index of the console, which never takes a slot of the client table.
    static constexpr int32_t CONSOLE_INDEX = 255;
    // The console's nickname, which no player may take.
    static constexpr const char* CONSOLE_NAME = "Console";

    explicit CNetMachine(CNetObjectMgr* pManager);
    ~CNetMachine() override;

    // Sends to this client's peer; the console sends nothing (false).
    bool Send(CUnlimitedStream* pPacket, int priority = NET_PRIORITY_LOW, int flags = NET_SEND_RELIABLE,
              uint8_t channel = 0);
    // Flags, game id, player element id, name and data, as the client lists carry them.
    bool WriteDescription(Stream* pStream) const;

    // On a change every client learns the new flags.
    void SetAdministrator(bool bAdministrator);

    // The player element; looked up by its id when only the id is known yet.
    CNetObject* GetPlayerElement() const;
    // Network id of the player element, -1 without one.
    int32_t GetPlayerElementId() const;
    // Every client learns the new player element (message 26), which takes the
    // client's name; then this client is told its own player.
    void SetPlayerElement(CNetObject* pElement);
    // Message 5 to a joined client: the network id of its own player element when it
    // is created on this client, else -1.
    void SendOwnPlayer();
    // Destroys the player element, and the client has none.
    void DespawnPlayer();
    // The client sees the element's dimension: the dimension of its player element
    // (or of that element's parent), -1 without one.
    bool SameDimension(const CNetObject& element) const;

    // Client data, mirrored to every client. A null or nil value removes the key
    // (still telling the clients). Values without a wire form (instances of script
    // classes) are refused before anything is sent: false.
    bool SetData(std::string_view key, const CArgument* pValue, bool bSync);
    bool RemoveData(std::string_view key);
    void RemoveAllData();
    const CArgumentMap& GetData() const { return m_Data; }

    NetPeer GetPeer() const { return m_pPeer; }
    // The peer address copied at admission (zero for the console).
    const SNetAddress& GetAddress() const { return m_Address; }
    int32_t GetIndex() const { return m_Index; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetGameString() const { return m_GameString; }
    int32_t GetGameId() const { return m_GameId; }
    bool IsJoined() const { return m_bJoined; }
    bool IsAdministrator() const { return m_bAdministrator; }
    bool IsConsole() const { return m_bConsole; }
    bool IsActive() const { return m_bActive; }

    // Set by the game server while it admits the client, marks it joined and
    // active, and removes it; the console is set up once at start.
    void SetPeer(NetPeer peer, const SNetAddress& address)
    {
        m_pPeer = peer;
        m_Address = address;
    }
    void SetIndex(int32_t index) { m_Index = index; }
    void SetName(std::string_view name) { m_Name = name; }
    void SetGame(std::string_view gameString, int32_t gameId)
    {
        m_GameString = gameString;
        m_GameId = gameId;
    }
    void SetJoined(bool bJoined) { m_bJoined = bJoined; }
    void SetActive(bool bActive) { m_bActive = bActive; }
    void SetConsole(bool bConsole) { m_bConsole = bConsole; }

private:
    // Changes are broadcast by the server while the client holds a slot: one that
    // left has no index the others could look up.
    bool TellsOtherClients() const;
    // The u8 flags of descriptions and message 34: bit 0 administrator, bit 1 console.
    uint8_t GetFlagBits() const;
    // Message 24 with one key and its value (nil when pValue is null), to every client.
    void BroadcastData(std::string_view key, const CArgument* pValue);

    CNetObjectMgr* m_pManager;
    SNetAddress m_Address;
    NetPeer m_pPeer = nullptr;
    std::string m_GameString;
    int32_t m_GameId = -1;
    int32_t m_Index = -1;
    std::string m_Name;
    CArgumentMap m_Data;
    mutable TWeakRef<CNetObject> m_pPlayerElement;
    int32_t m_PlayerElementId = INVALID_NETWORK_ID;
    bool m_bJoined = false;
    bool m_bAdministrator = false;
    bool m_bConsole = false;
    bool m_bActive = true;
};

} // namespace Tessel3D
