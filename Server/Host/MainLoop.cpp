/*
 * Runs the server until a pulse reports a stop. Each round pulses, runs queued console lines, then
 * sleeps. The line vector lives across rounds.
 */
#include "Host/MainLoop.h"

#include "BaseServer.h"

#include "Engine/PulseHistogram.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds SLEEP_WITH_PLAYERS{5};
constexpr std::chrono::milliseconds SLEEP_WITHOUT_PLAYERS{100};

// Runs every queued line; lines queued while these run are taken too.
void ExecutePendingConsoleLines(CBaseServer& server, std::vector<std::string>& lines)
{
    for (size_t i = 0;; ++i)
    {
        // The queue is asked again only after every line taken so far has run. A false answer ends
        // the loop.
        if (i == lines.size() && !server.GetConsoleQueue().TakeAll(lines))
            break;
        server.ExecuteConsoleLine(lines[i]);
    }
    // The next call starts counting from 0 again, so the vector must be left empty.
    lines.clear();
}

bool TimedPulse(CBaseServer& server, Tessel3D::CPulseHistogram& pulseTimes)
{
    // Only the pulse is timed; console lines and the sleep are not. The steady clock keeps clock
    // changes out of the durations.
    auto start = std::chrono::steady_clock::now();
    bool bRunning = server.Pulse();
    pulseTimes.Record(std::chrono::steady_clock::now() - start);
    return bRunning;
}

} // namespace

void RunMainLoop(CBaseServer& server, Tessel3D::CPulseHistogram* pPulseTimes)
{
    std::vector<std::string> lines;
    while (pPulseTimes ? TimedPulse(server, *pPulseTimes) : server.Pulse())
    {
        ExecutePendingConsoleLines(server, lines);
        std::this_thread::sleep_for(server.GetPlayerCount() > 0 ? SLEEP_WITH_PLAYERS : SLEEP_WITHOUT_PLAYERS);
    }
}
