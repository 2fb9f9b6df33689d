#pragma once
// The objects the cycle collector tracks: every kind that can hold references to
// other objects. Each one is linked into its machine's list of tracked objects from
// construction to destruction, which costs two pointers per object; strings hold no
// references and are not linked.

#include "Objects/Object.h"

namespace Tessel3D::Squirrel
{

// A link of the machine's circular list of tracked objects; the machine's own link
// is the list's head.
struct STrackLinks
{
    STrackLinks() = default;
    STrackLinks(const STrackLinks&) = delete;
    STrackLinks& operator=(const STrackLinks&) = delete;

    STrackLinks* m_pPrevious = this;
    STrackLinks* m_pNext = this;
};

struct SCollectable : SObject, STrackLinks
{
    // Links the object into the machine's list.
    SCollectable(CMachine& machine, ETag tag);
    ~SCollectable()
    {
        m_pPrevious->m_pNext = m_pNext;
        m_pNext->m_pPrevious = m_pPrevious;
    }

    // The collector's working count: references from outside the tracked objects,
    // or REACHABLE once the object is known to be in use.
    uint32_t m_GcReferences = 0;
};

} // namespace Tessel3D::Squirrel
