/*
 * Runs the listing service on a CWebConnection. Start listens and publishes the empty list.
 * Process polls, and the resulting callbacks feed decoded messages into m_Servers, keyed by a
 * per-connection number; it then flushes the malformed-message limiter. Publish rewrites the file
 * only when Apply or Remove reports a change to what is published.
 */
#include "Listing/ListingService.h"

#include "Engine/Log.h"

#include <fstream>
#include <system_error>

using namespace Tessel3D;

namespace VortanListing
{

CListingService::CListingService(std::filesystem::path listFile) : m_ListFile(std::move(listFile)) {}

bool CListingService::Start(uint16_t port)
{
    if (!Listen(port, SUBPROTOCOL))
        return false;
    LogInfo("Listening on port %u", GetPort());
    Publish();
    return true;
}

void CListingService::Process()
{
    Poll();
    m_Malformed.Flush();
}

void CListingService::OnConnected(CWebPeer& peer)
{
    // Numbers start at 1 and only grow. The user value is the key into the server list, so
    // OnDisconnected removes the right entry.
    peer.SetUserValue(m_NextConnection++);
}

void CListingService::OnDisconnected(CWebPeer& peer)
{
    if (m_Servers.Remove(peer.GetUserValue()))
        Publish();
}

void CListingService::OnMessage(CWebPeer& peer, std::span<const uint8_t> bytes)
{
    const std::string& address = peer.GetAddressText();
    std::optional<ListingMessage> message = DecodeListingMessage(bytes);
    if (!message)
    {
        // A malformed message is only logged, through the per-address limiter, and the connection
        // stays open.
        m_Malformed.Log(address, LOG_WARN, "Malformed message from %s (%zu bytes)", address.c_str(), bytes.size());
        return;
    }
    LogInfo("%s %s", address.c_str(), DescribeListingMessage(*message).c_str());
    if (m_Servers.Apply(peer.GetUserValue(), address, *message))
        Publish();
    // The reply names the port the server announced, not the port it connected from.
    if (const auto* pDescription = std::get_if<SServerDescription>(&*message))
        Send(peer, EncodeLogLine(LOG_INFO, "Listed as " + address + ":" + std::to_string(pDescription->m_Port)));
}

void CListingService::Publish()
{
    std::error_code error;
    // Any error here is ignored through the error_code; a missing folder then shows up as a write
    // failure.
    std::filesystem::create_directories(m_ListFile.parent_path(), error);
    std::filesystem::path aside = m_ListFile;
    aside += ".new";
    {
        // The inner block closes the stream before the rename.
        std::ofstream file(aside, std::ios::binary | std::ios::trunc);
        file << m_Servers.ToJson();
        if (!file.flush())
        {
            LogError("Failed to write %s", aside.c_str());
            return;
        }
    }
    std::filesystem::rename(aside, m_ListFile, error);
    if (error)
        LogError("Failed to replace %s: %s", m_ListFile.c_str(), error.message().c_str());
}

} // namespace VortanListing
