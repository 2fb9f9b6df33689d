#pragma once
// "dumpdoc": writes the scripting surface of the running server as XML files under
// "Documentation" in the real directory behind the virtual root: "Defines.xml",
// "EventTypes.xml", "Commands.xml" and "Documentation.xml".

#include "Scripting/Commands/CommandHandler.h"

namespace Tessel3D
{

class CResourceMgr;

class CDumpDocumentationCommandHandler : public CCommandHandler
{
public:
    explicit CDumpDocumentationCommandHandler(CResourceMgr& manager) : m_Manager(manager) {}

    // Replies "Documentation dumped" at INFO, or at ERROR why nothing (or not
    // everything) was written. Without a real directory behind the virtual root
    // it does nothing.
    void Handle(std::string_view name, std::optional<std::string_view> parameters, CBaseObject* pClient) override;

private:
    CResourceMgr& m_Manager;
};

} // namespace Tessel3D
