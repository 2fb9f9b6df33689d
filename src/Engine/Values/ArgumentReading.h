#pragma once
// What the array and map readers share.

#include "Engine/Arguments.h"
#include "Engine/Log.h"

namespace Tessel3D
{

// A new value for a type id read inside a container: what CArgument::Create makes,
// plus element references (id 6), which resolve through the container's context.
// The value gets the context. Null for ids that cannot be read.
TRef<CArgument> CreateForReading(uint8_t type, IArgumentContext* pContext);

// Bounds how deeply containers read inside each other, so that a small hostile
// input cannot exhaust the stack. One per container read; values are read on one
// thread at a time, each thread keeps its own depth.
class CNestingGuard
{
public:
    static constexpr int MAX_NESTING = 64;

    CNestingGuard() : m_bEntered(s_Depth < MAX_NESTING)
    {
        if (m_bEntered)
            ++s_Depth;
        else
            LogError("CArgument - Containers nested deeper than %d levels", MAX_NESTING);
    }
    ~CNestingGuard()
    {
        if (m_bEntered)
            --s_Depth;
    }
    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;

    // False when the read is one level too deep and must fail.
    bool Entered() const { return m_bEntered; }

private:
    static inline thread_local int s_Depth = 0;
    bool m_bEntered;
};

} // namespace Tessel3D
