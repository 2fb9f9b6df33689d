// Reading meta.xml: the description, the dependencies, the scripts and maps with
// their texts, and the client files, which a server also publishes for download.

#include "Engine/Chunk.h"
#include "Engine/FileSystem.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Resources/ClientFiles.h"
#include "Scripting/Resources/Resource.h"
#include "Scripting/Resources/ResourceMgr.h"

namespace Tessel3D
{

namespace
{

// Longest client-file name kept, in UTF-16 code units.
constexpr size_t MAX_CLIENT_FILE_NAME = 255;

// Matching ignores case. Any other language becomes SCRIPT_UNKNOWN and does not fail the load.
EScriptKind GetLanguageKind(std::string_view language)
{
    if (EqualsIgnoreCase(language, "lua"))
        return SCRIPT_LUA;
    if (EqualsIgnoreCase(language, "squirrel"))
        return SCRIPT_SQUIRREL;
    if (EqualsIgnoreCase(language, "javascript"))
        return SCRIPT_JAVASCRIPT;
    return SCRIPT_UNKNOWN;
}

// "false" and "0" are false; "true", "1" and any other text are true.
bool ParseDownloadFlag(std::string_view text)
{
    // Case matters here: "False" and "FALSE" count as true.
    return text != "false" && text != "0";
}

// Calls visit for every child element of that name, in document order, until it
// returns false; false then.
template <class Visit> bool ForEachChild(const CElementChunk& parent, std::string_view name, Visit visit)
{
    // Each search restarts just past the previous match, at pChild->GetIndex() + 1, so every
    // matching child is visited once.
    for (CElementChunk* pChild = parent.FindChild(name); pChild;
         pChild = parent.FindChild(name, pChild->GetIndex() + 1))
    {
        if (!visit(*pChild))
            return false;
    }
    return true;
}

} // namespace

// Loads in a fixed order: the description, the dependencies, then maps, scripts and client files.
// Any failure returns false at once, leaving the lists cleared so far partly refilled. A repeated
// call clears each list before filling it again.
bool CResource::LoadMeta()
{
    // Opened through OpenFile, so meta.xml comes from the archive or directory the scan set.
    TRef<Stream> pMeta = OpenFile("meta.xml", false);
    if (!pMeta)
    {
        LogError("unable to load meta.xml in resource %s!", m_Name.c_str());
        return false;
    }
    std::unique_ptr<CElementChunk> pRoot = LoadDocument(pMeta.Get());
    if (!pRoot)
        return false;

    m_Dependencies.clear();
    // A missing download_priority_group element gives 0.
    m_DownloadPriorityGroup = pRoot->GetChildInteger("download_priority_group", 0);
    const std::string* pVersion = pRoot->GetAttribute("version");
    const std::string* pAuthor = pRoot->GetAttribute("author");
    const std::string* pDescription = pRoot->GetAttribute("description");
    // Missing attributes become empty strings, not the previous values.
    m_Version = pVersion ? *pVersion : "";
    m_Author = pAuthor ? *pAuthor : "";
    m_Description = pDescription ? *pDescription : "";
    if (!LoadDependencies(*pRoot))
        return false;

    m_ServerScripts.clear();
    m_ClientScripts.clear();
    // Exports are emptied here, so functions exported before a reload are gone until the scripts
    // export them again.
    m_pExports->Clear();
    m_ClientFiles.clear();
    if (!LoadScripts(*pRoot, "map") || !LoadScripts(*pRoot, "script") || !LoadClientFiles(*pRoot))
        return false;
    // Only a server copies client files into the download area, and only after every entry loaded.
    if (m_pManager->IsServer())
        PublishClientFiles();
    return true;
}

bool CResource::LoadDependencies(const CElementChunk& root)
{
    // Stops at the first dependency that is missing or has no src. A dependency is found only if
    // the manager already knows its name; Scan creates every found resource before LoadAll reads
    // any meta.xml.
    return ForEachChild(root, "dependency",
                        [&](const CElementChunk& element)
                        {
                            const std::string* pSource = element.GetAttribute("src");
                            CResource* pDependency = pSource ? m_pManager->FindResource(*pSource) : nullptr;
                            if (!pDependency)
                            {
                                LogWarning("Unable to find dependency %s for resource %s!",
                                           pSource ? pSource->c_str() : "", m_Name.c_str());
                                return false;
                            }
                            m_Dependencies.push_back({*pSource, pDependency});
                            return true;
                        });
}

bool CResource::LoadScripts(const CElementChunk& root, std::string_view element)
{
    // Maps and scripts share this code: a map needs no language attribute and gets SCRIPT_MAP.
    const bool bMap = element == "map";
    const std::string elementName(element);
    return ForEachChild(
        root, element,
        [&](const CElementChunk& entry)
        {
            const std::string* pSource = entry.GetAttribute("src");
            const std::string* pType = entry.GetAttribute("type");
            const std::string* pLanguage = bMap ? nullptr : entry.GetAttribute("language");
            const char* pName = m_Name.c_str();
            // The first failing check logs and ends the walk, so one bad element fails LoadMeta.
            if (!pSource)
                LogError("src attribute missing on %s element in resource %s!", elementName.c_str(), pName);
            else if (!pType)
                LogError("type attribute missing on %s element in resource %s!", elementName.c_str(), pName);
            else if (!bMap && !pLanguage)
                LogError("language attribute missing on script element in resource %s!", pName);
            else if (!EqualsIgnoreCase(*pType, "server") && !EqualsIgnoreCase(*pType, "client"))
                LogError("invalid type in resource %s!", pName);
            else
            {
                auto pText = std::make_shared<std::string>();
                // The whole text is read now; a missing or short file fails the load.
                if (!ReadScriptText(*pSource, *pText, bMap))
                    return false;
                // For directory "/resources/race" and src "client.lua" the stored path is
                // "/resources/race/client.lua". An archive resource keeps "client.lua".
                SScriptEntry script{bMap ? SCRIPT_MAP : GetLanguageKind(*pLanguage),
                                    m_DirectoryPath.empty() ? *pSource : m_DirectoryPath + "/" + *pSource,
                                    std::move(pText)};
                (EqualsIgnoreCase(*pType, "server") ? m_ServerScripts : m_ClientScripts).push_back(std::move(script));
                return true;
            }
            return false;
        });
}

bool CResource::ReadScriptText(std::string_view src, std::string& text, bool bMap)
{
    const std::string source(src);
    TRef<Stream> pFile = OpenFile(src, false);
    if (!pFile)
    {
        LogError(bMap ? "unable to load map %s in resource %s!" : "unable to load script %s in resource %s!",
                 source.c_str(), m_Name.c_str());
        return false;
    }
    // The size comes from the stream: an empty file reads zero bytes and passes, while a read
    // returning fewer bytes than the size fails.
    text.resize(pFile->GetSize());
    if (pFile->Read(text.data(), text.size()) != text.size())
    {
        LogError("unable to read script %s in resource %s!", source.c_str(), m_Name.c_str());
        return false;
    }
    return true;
}

bool CResource::LoadClientFiles(const CElementChunk& root)
{
    return ForEachChild(root, "file",
                        [&](const CElementChunk& entry)
                        {
                            const std::string* pSource = entry.GetAttribute("src");
                            const std::string* pType = entry.GetAttribute("type");
                            if (!pSource || !pType)
                            {
                                LogError("src or type attribute missing on file element in resource %s!",
                                         m_Name.c_str());
                                return false;
                            }
                            // Only type "client" is accepted, in any letter case.
                            if (!EqualsIgnoreCase(*pType, "client"))
                            {
                                LogError("invalid type in resource %s!", m_Name.c_str());
                                return false;
                            }
                            TRef<Stream> pFile = OpenFile(*pSource, false);
                            if (!pFile)
                            {
                                LogError("unable to load file %s in resource %s!", pSource->c_str(), m_Name.c_str());
                                return false;
                            }
                            SClientFile file;
                            // The name is cut to MAX_CLIENT_FILE_NAME UTF-16 code units before
                            // hashing, so the hash is of the kept name.
                            file.m_Name = TruncateUtf16(*pSource, MAX_CLIENT_FILE_NAME);
                            file.m_NameHash = GetClientFileNameHash(file.m_Name);
                            const std::string* pDownload = entry.GetAttribute("download");
                            // Without a download attribute the file is downloaded; "false" or "0"
                            // turns that off.
                            file.m_Download = !pDownload || ParseDownloadFlag(*pDownload) ? 1 : 0;
                            // Size and CRC are computed only on a server; a client leaves them as
                            // SClientFile initialises them.
                            if (m_pManager->IsServer())
                            {
                                file.m_Size = static_cast<uint32_t>(pFile->GetSize());
                                file.m_CRC = ComputeStreamCRC32(pFile.Get());
                            }
                            m_ClientFiles.push_back(std::move(file));
                            return true;
                        });
}

void CResource::PublishClientFiles()
{
    CFileSystem* pFileSystem = m_pManager->GetFileSystem();
    for (const SClientFile& file : m_ClientFiles)
    {
        // Replaced in one step, while the file server may be sending the old file:
        // a download gets the old file or the new one, never a part of either.
        TRef<Stream> pSource = OpenFile(file.m_Name, false);
        // Each file goes to "/htdocs/resources/<resource>/<name hash>"; for resource "race" and
        // hash h that is "/htdocs/resources/race/h". A file that no longer opens is skipped
        // without a log.
        if (pSource)
            pFileSystem->Replace("/htdocs/resources/" + m_Name + "/" + file.m_NameHash,
                                 [&](Stream* pTarget) { return CopyStream(pSource.Get(), pTarget); });
    }
}

} // namespace Tessel3D
