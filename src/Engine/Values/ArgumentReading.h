#pragma once
// What the array and map readers share: value creation, the nesting bound, the
// limits of a bounded read and the reporting of a failed read.

#include "Engine/Arguments.h"

#include <string>

namespace Tessel3D
{

// A new value for a type id read inside a container: what CArgument::Create makes,
// plus element references (id 6), which resolve through the container's context.
// The value gets the context. Null for ids that cannot be read.
TRef<CArgument> CreateForReading(uint8_t type, IArgumentContext* pContext);

// Bounds how deeply containers read inside each other, so that a small hostile
// input cannot exhaust the stack: MAX_NESTING, or the depth of a bounded read. One
// per container read; values are read on one thread at a time, each thread keeps
// its own depth.
class CNestingGuard
{
public:
    static constexpr int MAX_NESTING = 64;

    CNestingGuard();
    ~CNestingGuard();
    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;

    // False when the read is one level too deep and must fail (reported).
    bool Entered() const { return m_bEntered; }

private:
    bool m_bEntered;
};

// Counts one value a container is about to read: false (reported) when a bounded
// read has read as many values as it may.
bool CountValueRead();

// Why a read failed. The first report of a read is logged as an error, or kept as
// the reason of a bounded read; the containers around the failure report too, and
// those later reports are dropped, so one failed read gives one line.
void ReportReadFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Applies the limits to the reads on this thread while it exists, and keeps their
// failure reason in failure (cleared first) instead of logging it.
class CBoundedRead
{
public:
    CBoundedRead(const CArgumentArray::SReadLimits& limits, std::string& failure);
    ~CBoundedRead();
    CBoundedRead(const CBoundedRead&) = delete;
    CBoundedRead& operator=(const CBoundedRead&) = delete;
};

} // namespace Tessel3D
