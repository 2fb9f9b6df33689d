/*
 * Links each new collectable in right after the machine's list head, so the newest tracked object
 * comes first.
 */
#include "Objects/Collectable.h"

#include "Objects/Machine.h"

namespace Tessel3D::Squirrel
{

SCollectable::SCollectable(CMachine& machine, ETag tag) : SObject(tag)
{
    STrackLinks& head = machine.TrackedObjects();
    m_pPrevious = &head;
    m_pNext = head.m_pNext;
    head.m_pNext->m_pPrevious = this;
    head.m_pNext = this;
}

} // namespace Tessel3D::Squirrel
