#pragma once
// The server's resource manager: it creates the script engines the server offers
// and brings up the resources the configuration names.

#include "Scripting/Resources/ResourceMgr.h"

namespace Tessel3D
{
class CNetMachine;
}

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

class CServerResourceMgr : public Tessel3D::CResourceMgr
{
public:
    // Creates the script engines: Lua (JavaScript and Squirrel are not built yet).
    // Script command handlers and key binds receive the issuing client.
    explicit CServerResourceMgr(Tessel3D::CFileSystem* pFileSystem);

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
};
