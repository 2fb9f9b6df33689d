// vortan-bare-relay: the transport alone, relaying every packet to every peer.
//
//   vortan-bare-relay [--port P] [--bind ADDRESS] [--seconds S] [--pulsestats FILE]
//                     [--sync [--groups G]]
//
// Runs until Ctrl+C or for S seconds, then prints how many packets it relayed
// and writes the pulse-time histogram to FILE (the server's -pulsestats format).
// Load it with "vortan-bot --load N --raw --port P". With --sync it forwards sync
// batches the way the server sends sync (every peer gets the latest records of
// all others of its group once per sync interval; peers join G groups in turn);
// load it with "vortan-bot --load N --raw --sync --port P".

#include "Bot/BareRelay.h"
#include "Engine/Text.h"
#include "Platform/Signals.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace Tessel3D;
using namespace VortanBot;

int main(int argc, char** argv)
{
    uint16_t port = 22000;
    std::string bindAddress = "127.0.0.1";
    double seconds = 0.0;
    std::string pulseStatsPath;
    ERelayKind kind = ERelayKind::Broadcast;
    int groups = 1;
    for (int i = 1; i < argc; ++i)
    {
        std::string flag = argv[i];
        bool hasValue = i + 1 < argc;
        if (flag == "--sync")
            kind = ERelayKind::Sync;
        else if (flag == "--port" && hasValue)
            port = static_cast<uint16_t>(ParseInt32(argv[++i]));
        else if (flag == "--bind" && hasValue)
            bindAddress = argv[++i];
        else if (flag == "--seconds" && hasValue)
            seconds = ParseDouble(argv[++i]);
        else if (flag == "--pulsestats" && hasValue)
            pulseStatsPath = argv[++i];
        else if (flag == "--groups" && hasValue)
            groups = ParseInt32(argv[++i]);
        else
        {
            std::fprintf(stderr, "usage: vortan-bare-relay [--port P] [--bind ADDRESS] [--seconds S] "
                                 "[--pulsestats FILE] [--sync [--groups G]]\n");
            return 2;
        }
    }

    CBareRelay relay(kind, groups);
    if (!relay.Start(port, bindAddress))
    {
        std::fprintf(stderr, "cannot listen on %s:%u\n", bindAddress.c_str(), port);
        return 1;
    }
    std::atomic<bool> stop = false;
    Platform::InstallStopSignals([&stop] { stop = true; });
    std::thread timer;
    if (seconds > 0.0)
    {
        timer = std::thread(
            [&stop, seconds]
            {
                auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
                while (!stop && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                stop = true;
            });
    }
    std::printf("relaying on %s:%u\n", bindAddress.c_str(), relay.GetPort());
    std::fflush(stdout);
    relay.Run(stop);
    if (timer.joinable())
        timer.join();
    Platform::RemoveStopHook();
    std::printf("packets relayed: %llu\n", static_cast<unsigned long long>(relay.GetRelayedCount()));
    if (!pulseStatsPath.empty() && !relay.GetPulseTimes().WriteFile(pulseStatsPath))
    {
        std::fprintf(stderr, "cannot write %s\n", pulseStatsPath.c_str());
        return 1;
    }
    return 0;
}
