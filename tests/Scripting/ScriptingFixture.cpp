/*
 * Journals each map load with its resource name and root text, returning m_bMapsLoad.
 */
#include "ScriptingFixture.h"
#include "Engine/Chunk.h"

bool CRecordingResourceMgr::LoadMap(Tessel3D::CElementChunk* pDocument, Tessel3D::CResource* pResource)
{
    m_Journal.push_back("map " + pResource->GetName() + " " + pDocument->GetText());
    return m_bMapsLoad;
}
