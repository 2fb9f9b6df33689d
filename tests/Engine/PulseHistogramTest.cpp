// Pulse-time histogram: percentiles within one bucket of the truth, and the file
// the benchmarks parse.

#include "Engine/PulseHistogram.h"
#include "TestSupport/FileTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

using namespace Tessel3D;
using namespace std::chrono_literals;

// Values are in microseconds. The ranks used here work out as ceil(p × count): 0.05 × 1001 rounds
// up to 51, giving 51 exactly. 0.5 × 1001 gives 501 and 0.99 × 1001 gives 991, each allowed to be
// up to 3% high.
TEST(PulseHistogramTest, PercentilesAreExactBelow64usAndWithinThreePercentAbove)
{
    CPulseHistogram histogram;
    // An empty histogram reports 0.
    EXPECT_EQ(histogram.GetPercentile(0.5), 0u);
    // 1..1000 us once each, plus one long pulse.
    for (int us = 1; us <= 1000; ++us)
        histogram.Record(std::chrono::microseconds(us));
    // The 10 s pulse is reported exactly as 10,000,000 at p = 1.0 and as the maximum, not rounded
    // to a bucket.
    histogram.Record(10s);

    EXPECT_EQ(histogram.GetCount(), 1001u);
    EXPECT_EQ(histogram.GetPercentile(0.05), 51u);
    uint64_t p50 = histogram.GetPercentile(0.5);
    EXPECT_GE(p50, 501u);
    EXPECT_LE(p50, 501u * 103 / 100);
    uint64_t p99 = histogram.GetPercentile(0.99);
    EXPECT_GE(p99, 991u);
    EXPECT_LE(p99, 991u * 103 / 100);
    EXPECT_EQ(histogram.GetPercentile(1.0), 10'000'000u);
    EXPECT_EQ(histogram.GetMaximum(), 10'000'000u);
}

TEST(PulseHistogramTest, FileListsTheSummaryThenTheBuckets)
{
    CPulseHistogram histogram;
    histogram.Record(3us);
    // 3500 ns shares the bucket labelled 3 with 3 µs, so that line reads "bucket 3 2".
    histogram.Record(3500ns);
    histogram.Record(100us);
    FileTest::TempDirectory directory;
    std::string path = (directory.path / "pulses.txt").string();
    ASSERT_TRUE(histogram.WriteFile(path));

    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    // The single 100 µs pulse sits in the bucket labelled 101, while p90, p99 and max report 100.
    EXPECT_EQ(text.str(), "pulses 3\np50_us 3\np90_us 100\np99_us 100\nmax_us 100\n"
                          "bucket 3 2\nbucket 101 1\n");
    // A missing parent directory makes WriteFile fail; it is not created.
    EXPECT_FALSE(histogram.WriteFile((directory.path / "missing" / "pulses.txt").string()));
}
