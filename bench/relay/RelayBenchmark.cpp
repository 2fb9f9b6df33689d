// Relay rate of the bare transport under the bot's load mode: the baseline a
// benchmark of the game server's relay measures itself against in the same run.

#include "Bot/BareRelay.h"
#include "Bot/LoadRunner.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using namespace VortanBot;

namespace
{

void BM_BareRelay(benchmark::State& state)
{
    SLoadResult result;
    for (auto _ : state)
    {
        CBareRelay relay;
        if (!relay.Start(0))
        {
            state.SkipWithError("cannot start the relay");
            return;
        }
        std::atomic<bool> stop = false;
        std::thread pulse([&] { relay.Run(stop); });
        SLoadOptions options;
        options.m_Port = relay.GetPort();
        options.m_Clients = static_cast<int>(state.range(0));
        options.m_Rate = static_cast<double>(state.range(1));
        options.m_DurationMs = 2000;
        options.m_bHandshake = false;
        bool ran = RunLoad(options, result);
        stop = true;
        pulse.join();
        if (!ran)
        {
            state.SkipWithError("no client connected");
            return;
        }
    }
    state.counters["sent_per_s"] = static_cast<double>(result.m_Sent) / result.m_Seconds;
    state.counters["received_per_s"] = static_cast<double>(result.m_Received) / result.m_Seconds;
    // Every message should reach every client.
    state.counters["delivered"] = static_cast<double>(result.m_Received) /
                                  (static_cast<double>(result.m_Sent) * static_cast<double>(state.range(0)));
}

} // namespace

// Clients, messages per second from each.
BENCHMARK(BM_BareRelay)->Args({16, 20})->Args({64, 10})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
