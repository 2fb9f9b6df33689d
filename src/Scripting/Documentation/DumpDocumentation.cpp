/*
 * Writes four XML files describing the scripting host into a Documentation directory under the
 * file system's base path: defines, event types, commands and the reflected functions of the root
 * namespace. The handler creates the directory, then runs each writer in order. It stops at the
 * first writer that fails and replies with that path; a full run replies "Documentation dumped".
 */
#include "Scripting/Documentation/DumpDocumentation.h"
#include "Engine/Documentation.h"
#include "Engine/Exception.h"
#include "Engine/FileSystem.h"
#include "Engine/Log.h"
#include "Scripting/Resources/ResourceMgr.h"

#include <tinyxml2.h>

#include <functional>

namespace Tessel3D
{

namespace
{

// Each event type: a comment with its description, then its element.
bool WriteEventTypesXml(const EventHandlers::CEventRegistry& events, const std::string& path)
{
    CXmlFile file("EventTypes");
    for (const std::unique_ptr<EventHandlers::CEventType>& pType : events.GetEventTypes())
    {
        // The description goes in as a comment just before its element, so it sits next to the
        // type it describes.
        file.GetRoot().InsertEndChild(file.GetDocument().NewComment(pType->GetDescription().c_str()));
        tinyxml2::XMLElement* pElement = file.GetRoot().InsertNewChildElement("EventType");
        pElement->SetAttribute("Name", pType->GetName().c_str());
        pElement->SetAttribute("Hash", pType->GetKey());
        // Arguments is left out for types whose argument count is not checked.
        if (pType->GetRequiredArgumentCount() != EventHandlers::CEventType::NOT_CHECKED)
            pElement->SetAttribute("Arguments", pType->GetRequiredArgumentCount());
        pElement->SetAttribute("CanPreventDefault", pType->CanPreventDefault());
    }
    return file.Save(path);
}

bool WriteCommandsXml(const CCommandRegistry& commands, const std::string& path)
{
    CXmlFile file("Commands");
    for (const std::shared_ptr<CCommandHandler>& pHandler : commands.GetHandlers())
    {
        tinyxml2::XMLElement* pElement = file.GetRoot().InsertNewChildElement("Command");
        pElement->SetAttribute("Name", pHandler->GetName().c_str());
        // Hash is the key Insert took from HashName of the name.
        pElement->SetAttribute("Hash", pHandler->GetKey());
    }
    return file.Save(path);
}

} // namespace

void CDumpDocumentationCommandHandler::Handle(std::string_view, std::optional<std::string_view>, CBaseObject*)
{
    std::string basePath;
    // Without a base path the command returns without any reply.
    if (!m_Manager.GetFileSystem()->GetBasePath(basePath))
        return;
    const std::string directory = basePath + "Documentation";
    try
    {
        CFileMgr::MakeDirectory(directory);
    }
    catch (const XErrnoException& error)
    {
        // Reported to whoever typed the command; the server keeps running.
        GetRegistry()->Reply(LOG_ERROR, "Unable to create the directory %s: %s", directory.c_str(), error.what());
        return;
    }

    struct SDocument
    {
        const char* m_pFileName;
        std::function<bool(const std::string& path)> m_Write;
    };
    CScriptingHost& host = m_Manager.GetHost();
    // The lambdas capture host and the handler by reference; they run only inside the loop below,
    // while both are alive.
    const SDocument documents[] = {
        {"Defines.xml", [&](const std::string& path) { return WriteDefinesXml(host.GetDefines(), path); }},
        {"EventTypes.xml", [&](const std::string& path) { return WriteEventTypesXml(m_Manager.GetEvents(), path); }},
        {"Commands.xml", [&](const std::string& path) { return WriteCommandsXml(m_Manager.GetCommands(), path); }},
        {"Documentation.xml", [&](const std::string& path) { return WriteDocumentationXml(host.GetRoot(), path); }},
    };
    for (const SDocument& document : documents)
    {
        const std::string path = directory + "/" + document.m_pFileName;
        // Files written before a failure stay on disk.
        if (!document.m_Write(path))
        {
            GetRegistry()->Reply(LOG_ERROR, "Unable to write %s", path.c_str());
            return;
        }
    }
    GetRegistry()->Reply(LOG_INFO, "Documentation dumped");
}

} // namespace Tessel3D
