// The built-in thread script over the runtime's real timers.

#include "Engine/ScriptingHost.h"
#include "LuaScripting/LuaScripting.h"
#include "Scripting/Timers/TimerRegistry.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

namespace
{

TEST(LuaTimerTest, ThreadsResumeWhenTheirTimerIsDue)
{
    CScriptingHost host;
    // The registry is bound to the host and supplies the real timers that thread.wait relies on.
    TimerHandlers::CTimerRegistry timers(host);
    auto pOwnedLua = std::make_unique<CLuaScripting>(&host);
    CLuaScripting* pLua = pOwnedLua.get();
    host.AddVM(std::move(pOwnedLua));
    ASSERT_TRUE(pLua->DefineClasses());
    CScriptEnvironment* pEnvironment = pLua->CreateEnvironment("threads");
    // The capture collects print output from this point on.
    CLogCapture log;

    constexpr std::string_view SCRIPT = "thread.create(function()\n"
                                        "  print('waiting')\n"
                                        "  thread.wait(500)\n"
                                        "  print('resumed')\n"
                                        "end)";
    auto pStream = MakeRef<CMemoryStream>(SCRIPT.data(), SCRIPT.size());
    ASSERT_TRUE(pEnvironment->LoadScript(pStream.Get(), "threads.lua"));
    // The script runs only as far as the wait, so loading prints just the first line.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"waiting"});
    timers.AdvanceTimers(0.0);
    timers.AdvanceTimers(0.25);
    EXPECT_EQ(log.Lines().size(), 1u);
    // The two steps of 0.25 add up to the 500 ms wait, so the coroutine resumes only on this
    // second step.
    timers.AdvanceTimers(0.25);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"waiting", "resumed"}));
    // The timer is removed once it has fired, and the environment is destroyed before the host
    // goes out of scope.
    EXPECT_EQ(timers.GetCount(), 0u);
    pEnvironment->Destroy();
}

} // namespace
