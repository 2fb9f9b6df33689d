// Feeds arbitrary messages to both ends of the server listing: the listing
// service decodes them as a game server's messages, prints them and keeps them in
// its published list; the server reads them as the service's messages. Neither
// may crash, and a log line read must have a level the log knows.

#include "Listing/ListingMessages.h"
#include "Listing/ListingProtocol.h"
#include "Listing/ServerList.h"

#include "Engine/Log.h"

#include <cstdlib>

using namespace VortanListing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    std::span<const uint8_t> bytes(pData, size);
    if (std::optional<ListingMessage> message = DecodeListingMessage(bytes))
    {
        DescribeListingMessage(*message);
        CServerList list;
        list.Apply(1, "127.0.0.1", *message);
        list.ToJson();
    }
    SListingLogLine line{0, ""};
    if (ReadServiceMessage(bytes, line) == EServiceMessage::LogLine &&
        (line.level < Tessel3D::LOG_PLAIN || line.level > Tessel3D::LOG_CRITICAL))
        std::abort();
    return 0;
}
