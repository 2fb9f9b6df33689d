/*
 * Checks ParseByteRange against a table of Range headers and file sizes, comparing the kind, first
 * byte and length it returns with the expected values.
 */
#include "ByteRange.h"

#include <gtest/gtest.h>

namespace
{

struct SRangeCase
{
    const char* header;
    uint64_t size;
    SByteRange expected;
};

// For a size of 10: "bytes=8-100" is clipped to 2 bytes from 8, and "bytes=-3" asks for the last 3
// bytes, starting at 7. A start at or beyond the end is Unsatisfiable; several ranges, a reversed
// range, a non-numeric or overflowing bound, a missing dash or another unit all fall back to
// Whole.
const SRangeCase RANGE_CASES[] = {
    {"bytes=0-3", 10, {SByteRange::Partial, 0, 4}},
    {"bytes=4-", 10, {SByteRange::Partial, 4, 6}},
    {"bytes=8-100", 10, {SByteRange::Partial, 8, 2}},
    {"bytes=-3", 10, {SByteRange::Partial, 7, 3}},
    {"bytes=-30", 10, {SByteRange::Partial, 0, 10}},
    {"bytes=10-", 10, {SByteRange::Unsatisfiable}},
    {"bytes=-0", 10, {SByteRange::Unsatisfiable}},
    {"bytes=0-", 0, {SByteRange::Unsatisfiable}},
    {"bytes=0-1,4-5", 10, {SByteRange::Whole}},
    {"bytes=5-2", 10, {SByteRange::Whole}},
    {"bytes=a-2", 10, {SByteRange::Whole}},
    {"bytes=1", 10, {SByteRange::Whole}},
    {"bytes=99999999999999999999-", 10, {SByteRange::Whole}},
    {"items=0-3", 10, {SByteRange::Whole}},
};

} // namespace

TEST(ByteRangeTest, OneRangeIsServedAndAnythingElseGetsTheWholeFile)
{
    for (const SRangeCase& test : RANGE_CASES)
    {
        // Labels any failure with the header being tested, because all cases share a single test.
        SCOPED_TRACE(test.header);
        SByteRange range = ParseByteRange(test.header, test.size);
        EXPECT_EQ(range.kind, test.expected.kind);
        EXPECT_EQ(range.first, test.expected.first);
        EXPECT_EQ(range.length, test.expected.length);
    }
}
