#pragma once
// Durations of main-loop pulses in log-linear buckets of microseconds (exact
// below 64 us, about 3 % wide above), so that a long run costs a fixed, small
// table and recording one pulse is a few instructions. Benchmarks read the
// percentiles from the file it writes.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace Tessel3D
{

class CPulseHistogram
{
public:
    void Record(std::chrono::nanoseconds duration);

    uint64_t GetCount() const { return m_Count; }
    // The upper bound of the bucket holding the given fraction (0..1) of the
    // pulses, in microseconds; 0 without pulses.
    uint64_t GetPercentile(double fraction) const;
    uint64_t GetMaximum() const { return m_Maximum; }

    // "pulses N", "p50_us N", "p90_us N", "p99_us N", "max_us N", then one line
    // "bucket <upper_us> <count>" per non-empty bucket. False when the file
    // cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    // Buckets below this are one microsecond wide.
    static constexpr uint64_t LINEAR_LIMIT = 64;
    // Sub-buckets per power of two above the linear range.
    static constexpr unsigned SUB_BUCKET_BITS = 5;
    // Longer pulses (about 12 days) count as the longest tracked one.
    static constexpr unsigned EXPONENT_LIMIT = 40;
    static constexpr uint64_t TRACKED_LIMIT = (uint64_t(1) << EXPONENT_LIMIT) - 1;
    static constexpr size_t BUCKET_COUNT = LINEAR_LIMIT + (EXPONENT_LIMIT - 6) * (1u << SUB_BUCKET_BITS);

    static size_t BucketOf(uint64_t microseconds);
    static uint64_t UpperBoundOf(size_t bucket);

    std::array<uint64_t, BUCKET_COUNT> m_Buckets{};
    uint64_t m_Count = 0;
    uint64_t m_Maximum = 0;
};

} // namespace Tessel3D
