#pragma once
// The time step of each pulse: the real time since the last pulse, clamped so a
// stall never produces one huge step, scaled, and split into whole fixed steps of
// 1/60 s with the remainder carried to the next pulse.

#include <cstdint>

class CFrameTiming
{
public:
    static constexpr double MAX_FRAME_DELTA = 0.0625;
    static constexpr double FIXED_STEP = 1.0 / 60.0;

    // Starts timing from now with an empty accumulator and time scale 1.
    void Reset();
    // Advances by the real time since the last call (or Reset).
    void Advance();
    // Advances by the given elapsed time in seconds.
    void AdvanceBy(double elapsedSeconds);

    // Seconds this frame stands for (clamped and scaled).
    double GetFrameDelta() const { return m_FrameDelta; }
    // Whole fixed steps this frame.
    int64_t GetSteps() const { return m_Steps; }
    double GetAccumulator() const { return m_Accumulator; }
    double GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(double scale) { m_TimeScale = scale; }

private:
    int64_t m_LastCounter = 0;
    double m_Accumulator = 0.0;
    double m_TimeScale = 1.0;
    double m_FrameDelta = 0.0;
    int64_t m_Steps = 0;
};
