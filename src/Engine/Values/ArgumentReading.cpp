/*
 * Keeps per-thread read state shared by the container readers: the current nesting depth, a count
 * of values read, and whether the read has already reported its failure. CNestingGuard marks entry
 * into a container, CountValueRead enforces the value limit, and ReportReadFailure keeps only the
 * first reason. CBoundedRead swaps in tighter limits and a reason string for as long as it exists.
 */
#include "Values/ArgumentReading.h"

#include "Engine/Log.h"
#include "Engine/Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>

namespace Tessel3D
{

namespace
{

struct SReadState
{
    int depth = 0;
    int maxDepth = CNestingGuard::MAX_NESTING;
    size_t maxValues = SIZE_MAX;
    // Counted from the start of the outermost read.
    size_t valuesRead = 0;
    // Set by the first report of the outermost read; later ones are dropped.
    bool bReported = false;
    // The bounded read's reason, or null to log the failure.
    std::string* pFailure = nullptr;
};

// Being thread_local, each thread keeps its own depth and count.
thread_local SReadState s_Read;

} // namespace

CNestingGuard::CNestingGuard() : m_bEntered(s_Read.depth < s_Read.maxDepth)
{
    // Depth 0 means this is the outermost container of a read, so the count and the report flag
    // start over.
    if (s_Read.depth == 0)
    {
        s_Read.valuesRead = 0;
        s_Read.bReported = false;
    }
    if (m_bEntered)
        ++s_Read.depth;
    else
        ReportReadFailure("CArgument - Containers nested deeper than %d levels", s_Read.maxDepth);
}

CNestingGuard::~CNestingGuard()
{
    if (m_bEntered)
        --s_Read.depth;
}

bool CountValueRead()
{
    // Equality is enough because the count rises by one at a time; with maxValues 3, the fourth
    // call fails.
    if (s_Read.valuesRead == s_Read.maxValues)
    {
        ReportReadFailure("CArgument - More than %zu values", s_Read.maxValues);
        return false;
    }
    ++s_Read.valuesRead;
    return true;
}

void ReportReadFailure(const char* format, ...)
{
    if (s_Read.bReported)
        return;
    s_Read.bReported = true;
    va_list args;
    va_start(args, format);
    std::string reason = FormatStringV(format, args);
    va_end(args);
    if (s_Read.pFailure)
        *s_Read.pFailure = std::move(reason);
    else
        LogError("%s", reason.c_str());
}

CBoundedRead::CBoundedRead(const CArgumentArray::SReadLimits& limits, std::string& failure)
{
    failure.clear();
    // A bounded read can only lower the depth limit, never raise it above MAX_NESTING.
    s_Read.maxDepth = std::min(limits.maxDepth, CNestingGuard::MAX_NESTING);
    s_Read.maxValues = limits.maxValues;
    s_Read.pFailure = &failure;
}

CBoundedRead::~CBoundedRead()
{
    // Destruction restores the defaults, not the values that were in force before this object.
    s_Read.maxDepth = CNestingGuard::MAX_NESTING;
    s_Read.maxValues = SIZE_MAX;
    s_Read.pFailure = nullptr;
}

} // namespace Tessel3D
