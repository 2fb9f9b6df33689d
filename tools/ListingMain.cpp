// vortan-listing: a server listing service for game servers to announce
// themselves to.
//
//   vortan-listing PORT
//
// Listens on PORT (0: any free port) on every interface. Game servers whose
// "serverlistingurl" names this host and port connect over WebSocket and describe
// themselves; the list of servers is kept in htdocs/servers.json below the working
// directory, which plain HTTP requests on the same port fetch as /servers.json.
// Each message a server sends is printed as one line. Stop it with Ctrl+C.

#include "Listing/ListingService.h"

#include "Engine/Context.h"
#include "Engine/Digits.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>

namespace
{

// How long the loop rests between two polls, which never wait.
constexpr std::chrono::milliseconds IDLE_WAIT{10};

} // namespace

int main(int argc, char** argv)
{
    std::optional<uint16_t> port = argc == 2 ? Tessel3D::ParseWholeNumber<uint16_t>(argv[1]) : std::nullopt;
    if (!port)
    {
        std::fprintf(stderr, "usage: vortan-listing PORT\n");
        return 2;
    }
    Tessel3D::Context context;
    context.Initialise();
    VortanListing::CListingService service("htdocs/servers.json");
    if (!service.Start(*port))
        return 1;
    for (;;)
    {
        service.Process();
        std::this_thread::sleep_for(IDLE_WAIT);
    }
}
