/*
 * Turns steady clock counter differences into seconds for each pulse; without Reset, the first
 * Advance measures from counter 0 and is clamped to MAX_FRAME_DELTA.
 */
#include "FrameTiming.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{

using Clock = std::chrono::steady_clock;
constexpr double COUNTER_FREQUENCY = static_cast<double>(Clock::period::den) / Clock::period::num;

int64_t ReadCounter()
{
    return Clock::now().time_since_epoch().count();
}

} // namespace

void CFrameTiming::Reset()
{
    m_Accumulator = 0.0;
    m_TimeScale = 1.0;
    m_FrameDelta = 0.0;
    m_Steps = 0;
    m_LastCounter = ReadCounter();
}

void CFrameTiming::Advance()
{
    int64_t now = ReadCounter();
    double elapsed = static_cast<double>(now - m_LastCounter) / COUNTER_FREQUENCY;
    m_LastCounter = now;
    AdvanceBy(elapsed);
}

void CFrameTiming::AdvanceBy(double elapsedSeconds)
{
    m_FrameDelta = std::min(MAX_FRAME_DELTA, elapsedSeconds) * m_TimeScale;
    m_Accumulator += m_FrameDelta;
    // Example: a carried 0.01 plus a delta of 0.03 gives 0.04, which is 2.4 fixed steps, so 2
    // steps run and about 0.0067 s carries over.
    double steps = std::floor(m_Accumulator / FIXED_STEP);
    m_Steps = static_cast<int64_t>(steps);
    m_Accumulator -= steps * FIXED_STEP;
}
