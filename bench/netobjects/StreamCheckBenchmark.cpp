// One full stream check (stream-in and stream-out for every client, then the
// syncer search) over a full element table of 16,384 elements, 127 of them the
// players of 127 clients, spread over a 4,000 x 4,000 map with the default stream
// distances (in 100, out 200). Between checks every player takes a step, so each
// check streams a little in and out as on a live server. The baseline, timed in
// the same run, asks the stream-in question of every element for every client
// (what a pass without the grid and the per-client sets would have to do). Both
// are timed in this thread's CPU time, which other processes sharing the machine
// do not inflate; the "ratio" counter is stream check / baseline.

#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Scripting/Events/EventRegistry.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

using namespace Tessel3D;

namespace
{

constexpr int CLIENTS = 127;
constexpr float MAP_SIZE = 4000.0f;
constexpr float STEP = 25.0f;

// A transport that drops everything: the benchmark times the passes, not sends.
class CNullNetServer final : public CNetServer
{
public:
    bool Start(uint16_t, std::string_view, bool) override { return true; }
    void Disconnect(NetPeer, uint32_t) override {}
    void Process() override {}
    bool Send(NetPeer, CUnlimitedStream*, int, int, uint8_t) override { return true; }
    bool Broadcast(CUnlimitedStream*, int, int, uint8_t) override { return true; }
    bool Multicast(std::span<const NetPeer>, CUnlimitedStream*, int, int, uint8_t) override { return true; }
    bool GetPeerAddress(NetPeer, SNetAddress&) override { return false; }
    uint32_t GetPing(NetPeer) override { return 0; }
};

class CPositionedElement final : public CNetObject
{
public:
    CPositionedElement(CNetObjectMgr* pManager, Vector3D position) : CNetObject(pManager), m_Position(position)
    {
        SetFlags(NETOBJECT_DISTANCE_STREAMING, true);
        SetStreamInDistance(100.0f);
        SetStreamOutDistance(200.0f);
    }
    bool GetPosition(Vector3D& position) const override
    {
        position = m_Position;
        return true;
    }

    Vector3D m_Position;
};

class CWorld
{
public:
    CWorld()
    {
        m_Manager.SetTransport(&m_Transport);
        m_Manager.SetClientTable(&m_Clients);
        for (int32_t index = 0; index < CLIENTS; ++index)
        {
            auto pClient = MakeRef<CNetMachine>(&m_Manager);
            pClient->SetIndex(index);
            pClient->SetPeer(reinterpret_cast<NetPeer>(uintptr_t(index + 1) * 16), {});
            pClient->SetJoined(true);
            m_Clients.Set(index, pClient.Get());
            CPositionedElement* pPlayer = AddElement();
            pClient->SetPlayerElement(pPlayer);
            m_Players.push_back(pPlayer);
        }
        while (m_Manager.GetElementCount() < CNetObjectMgr::MAX_ELEMENTS)
            AddElement();
        m_Manager.StreamCheck();
    }

    // Every player takes a step in a random direction, staying on the map.
    void MovePlayers()
    {
        std::uniform_real_distribution<float> step(-STEP, STEP);
        for (CPositionedElement* pPlayer : m_Players)
        {
            pPlayer->m_Position.x = std::clamp(pPlayer->m_Position.x + step(m_Random), 0.0f, MAP_SIZE);
            pPlayer->m_Position.y = std::clamp(pPlayer->m_Position.y + step(m_Random), 0.0f, MAP_SIZE);
        }
    }

    double TimeStreamCheck()
    {
        double start = CpuMs();
        m_Manager.StreamCheck();
        return CpuMs() - start;
    }

    double TimeEveryElementForEveryClient()
    {
        double start = CpuMs();
        std::vector<CNetObject*> elements = m_Manager.GetElementsByType();
        int64_t allowed = 0;
        for (int32_t index = 0; index < CLIENTS; ++index)
        {
            CNetMachine* pClient = m_Clients.Get(index);
            for (CNetObject* pElement : elements)
                allowed += m_Manager.CanStreamIn(pElement, pClient);
        }
        benchmark::DoNotOptimize(allowed);
        return CpuMs() - start;
    }

private:
    static double CpuMs()
    {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    CPositionedElement* AddElement()
    {
        std::uniform_real_distribution<float> coordinate(0.0f, MAP_SIZE);
        auto pElement =
            MakeRef<CPositionedElement>(&m_Manager, Vector3D{coordinate(m_Random), coordinate(m_Random), 0});
        m_Manager.Register(pElement.Get());
        return pElement.Get();
    }

    CScriptingHost m_Host;
    EventHandlers::CEventRegistry m_Events{m_Host};
    CNullNetServer m_Transport;
    CClientTable m_Clients;
    CNetObjectMgr m_Manager{m_Host, m_Events, true};
    std::vector<CPositionedElement*> m_Players;
    std::mt19937 m_Random{11};
};

void BM_StreamCheckAgainstEveryElementForEveryClient(benchmark::State& state)
{
    CWorld world;
    double streamCheck = 0, baseline = 0;
    for (auto _ : state)
    {
        world.MovePlayers();
        streamCheck += world.TimeStreamCheck();
        baseline += world.TimeEveryElementForEveryClient();
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["stream_check_ms"] = streamCheck / iterations;
    state.counters["baseline_ms"] = baseline / iterations;
    state.counters["ratio"] = streamCheck / baseline;
}
BENCHMARK(BM_StreamCheckAgainstEveryElementForEveryClient)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
