/*
 * Records durations in microseconds into buckets that are exact below LINEAR_LIMIT and logarithmic
 * above it, with 2^SUB_BUCKET_BITS sub-buckets per power of two. Percentiles are read from the
 * cumulative bucket counts, and WriteFile dumps a text summary.
 */
#include "Engine/PulseHistogram.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>

namespace Tessel3D
{

size_t CPulseHistogram::BucketOf(uint64_t microseconds)
{
    if (microseconds < LINEAR_LIMIT)
        return static_cast<size_t>(microseconds);
    // The highest set bit picks the power of two, the next five bits the sub-bucket.
    unsigned exponent = 63 - static_cast<unsigned>(std::countl_zero(microseconds)); // 6..EXPONENT_LIMIT-1
    unsigned shift = exponent - SUB_BUCKET_BITS;
    // With 5 sub-bucket bits and the linear range ending at 64, 100 µs has exponent 6, shift 1 and
    // sub-bucket (100 >> 1) & 31 = 18, giving bucket 64 + 0 + 18 = 82.
    uint64_t subBucket = (microseconds >> shift) & ((1u << SUB_BUCKET_BITS) - 1);
    return LINEAR_LIMIT + (exponent - 6) * (1u << SUB_BUCKET_BITS) + subBucket;
}

uint64_t CPulseHistogram::UpperBoundOf(size_t bucket)
{
    if (bucket < LINEAR_LIMIT)
        return bucket;
    size_t above = bucket - LINEAR_LIMIT;
    unsigned exponent = static_cast<unsigned>(above >> SUB_BUCKET_BITS) + 6;
    uint64_t subBucket = above & ((1u << SUB_BUCKET_BITS) - 1);
    // The last value of the bucket.
    return (((uint64_t(1) << SUB_BUCKET_BITS) + subBucket + 1) << (exponent - SUB_BUCKET_BITS)) - 1;
}

void CPulseHistogram::Record(std::chrono::nanoseconds duration)
{
    // Negative durations count as 0; nanoseconds are truncated to microseconds and capped at
    // TRACKED_LIMIT.
    uint64_t microseconds =
        std::min(static_cast<uint64_t>(std::max<int64_t>(0, duration.count())) / 1000, TRACKED_LIMIT);
    ++m_Buckets[BucketOf(microseconds)];
    ++m_Count;
    m_Maximum = std::max(m_Maximum, microseconds);
}

uint64_t CPulseHistogram::GetPercentile(double fraction) const
{
    if (m_Count == 0)
        return 0;
    // The rank is at least 1; for example, 10 pulses at 0.9 give rank 9, and the first bucket
    // whose running total reaches 9 answers.
    uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(fraction * static_cast<double>(m_Count))));
    uint64_t seen = 0;
    for (size_t bucket = 0; bucket < BUCKET_COUNT; ++bucket)
    {
        seen += m_Buckets[bucket];
        if (seen >= rank)
            return std::min(UpperBoundOf(bucket), m_Maximum);
    }
    return m_Maximum;
}

bool CPulseHistogram::WriteFile(const std::string& path) const
{
    std::ofstream file(path, std::ios::trunc);
    file << "pulses " << m_Count << "\n"
         << "p50_us " << GetPercentile(0.50) << "\n"
         << "p90_us " << GetPercentile(0.90) << "\n"
         << "p99_us " << GetPercentile(0.99) << "\n"
         << "max_us " << m_Maximum << "\n";
    for (size_t bucket = 0; bucket < BUCKET_COUNT; ++bucket)
    {
        // Only non-empty buckets are listed, each by its upper bound and count.
        if (m_Buckets[bucket] != 0)
            file << "bucket " << UpperBoundOf(bucket) << " " << m_Buckets[bucket] << "\n";
    }
    file.flush();
    // False if opening or any write failed.
    return static_cast<bool>(file);
}

} // namespace Tessel3D
