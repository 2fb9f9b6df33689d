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

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

namespace
{

// How long the loop rests when nothing is left to do.
constexpr std::chrono::milliseconds IDLE_WAIT{10};

} // namespace

int main(int argc, char** argv)
{
    uint16_t port = 0;
    std::string_view argument = argc == 2 ? argv[1] : "";
    if (argument.empty() || std::from_chars(argument.data(), argument.data() + argument.size(), port).ptr !=
                                argument.data() + argument.size())
    {
        std::fprintf(stderr, "usage: vortan-listing PORT\n");
        return 2;
    }
    Tessel3D::Context context;
    context.Initialise();
    VortanListing::CListingService service("htdocs/servers.json");
    if (!service.Start(port))
        return 1;
    for (;;)
    {
        service.Process();
        std::this_thread::sleep_for(IDLE_WAIT);
    }
}
