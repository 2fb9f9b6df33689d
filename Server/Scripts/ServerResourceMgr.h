#pragma once
// The server's resource manager: it creates the script engines the server offers
// and brings up the resources the configuration names.

#include "Multiplayer/Resources/NetGameResourceMgr.h"

namespace Tessel3D
{
class CNetMachine;
class CNetObjectMgr;
} // namespace Tessel3D

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A resource the configuration asks to start, in file order.
struct SResourceToStart
{
    std::string m_Name;
    // The "privileged" attribute when present and a boolean.
    std::optional<bool> m_Privileged;

    bool operator==(const SResourceToStart&) const = default;
};

class CServerResourceMgr : public Tessel3D::CNetGameResourceMgr
{
public:
    // Creates the script engines: Lua (JavaScript and Squirrel are not built yet).
    // Script command handlers, key binds and network event handlers receive the
    // issuing client.
    explicit CServerResourceMgr(Tessel3D::CFileSystem* pFileSystem);

    // Tells the clients about resource starts and stops; nobody until set.
    void SetNetObjectMgr(const Tessel3D::CNetObjectMgr* pNetObjectMgr) { m_pNetObjectMgr = pNetObjectMgr; }
    // After a console start or stop: every client receives message 8 (a count of 1
    // and the resource's description) when it runs, otherwise message 9 (the
    // HashName of its name).
    void OnResourceStateChanged(Tessel3D::CResource* pResource) override;

    // The game's loader of server maps; until set, maps hold nothing to load.
    using MapLoader = std::function<bool(const Tessel3D::CElementChunk& map, Tessel3D::CResource& resource)>;
    void SetMapLoader(MapLoader loader) { m_MapLoader = std::move(loader); }
    bool LoadMap(Tessel3D::CElementChunk* pDocument, Tessel3D::CResource* pResource) override;

    // Asks every engine to define the reflected classes; false when one fails.
    bool DefineClasses();
    // Loads every resource, then gives the listed ones their privileged flag.
    void LoadResources(const std::vector<SResourceToStart>& resources);
    // Starts the listed resources in order and reports how many started; a
    // resource that fails does not stop the others.
    void StartResources(const std::vector<SResourceToStart>& resources);
    // Message 8 to a client that has finished joining: u32 count, then the
    // description of every running resource with client scripts or files.
    void SendRunningResources(Tessel3D::CNetMachine* pClient) const;

private:
    const Tessel3D::CNetObjectMgr* m_pNetObjectMgr = nullptr;
    MapLoader m_MapLoader;
};
