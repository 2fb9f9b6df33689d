#include "Multiplayer/NetObjects/NetObject.h"

#include "Multiplayer/NetObjects/NetObjectMgr.h"

namespace Tessel3D
{

CNetObject::CNetObject(CNetObjectMgr* pManager, ReflectedClass* pClass)
    : CBaseObject(pClass ? pClass : pManager->GetElementClass()), m_pManager(pManager)
{
    m_ClientState.fill(NETOBJECT_CLIENT_DEFAULT);
}

CNetObject::~CNetObject() = default;

CArgument* CNetObject::CreateArgument()
{
    auto* pValue = new CArgumentNetObject(m_Id, this);
    pValue->SetContext(m_pManager);
    return pValue;
}

bool CNetObject::SetParent(CNetObject*)
{
    return false;
}

void CNetObject::OnUnregister() {}

bool CNetObject::ReadCreateData(Stream*)
{
    return true;
}

bool CNetObject::ReadSyncData(Stream*)
{
    return true;
}

bool CNetObject::WriteCreateData(Stream*)
{
    return true;
}

bool CNetObject::WriteSyncData(Stream*)
{
    return true;
}

bool CNetObject::CanDestroy() const
{
    return true;
}

bool CNetObject::ShouldSendSyncTo(CNetMachine*) const
{
    return false;
}

bool CNetObject::ShouldSync() const
{
    return false;
}

bool CNetObject::IsNetworked() const
{
    return HasFlags2(NETOBJECT2_NETWORKED);
}

bool CNetObject::ExistsFor(CNetMachine*) const
{
    return false;
}

bool CNetObject::SetPosition(const Vector3D&)
{
    return false;
}

bool CNetObject::GetPosition(Vector3D&) const
{
    return false;
}

bool CNetObject::SetRotation(const Vector3D&)
{
    return false;
}

bool CNetObject::GetRotation(Vector3D&) const
{
    return false;
}

void CNetObject::OnRegistered() {}

void CNetObject::SetSyncer(CNetMachine*, bool) {}

void CNetObject::SetSyncerByIndex(int32_t) {}

void CNetObject::SetDimension(int32_t dimension)
{
    m_Dimension = dimension;
}

int32_t CNetObject::GetEffectiveDimension() const
{
    return m_pParent ? m_pParent->m_Dimension : m_Dimension;
}

void CNetObject::SetName(std::string_view name)
{
    m_Name = name;
}

bool CNetObject::IsCreatedFor(int32_t index) const
{
    return index >= 0 && index < NETOBJECT_CLIENT_SLOTS && (m_ClientState[index] & NETOBJECT_CLIENT_CREATED);
}

bool CNetObject::IsSyncFreshFor(int32_t index) const
{
    return index >= 0 && index < NETOBJECT_CLIENT_SLOTS && (m_ClientState[index] & NETOBJECT_CLIENT_SYNC_FRESH);
}

bool CNetObject::GetExistsFor(int32_t index) const
{
    return index >= 0 && index < NETOBJECT_CLIENT_SLOTS && (m_ClientState[index] & NETOBJECT_CLIENT_EXISTS);
}

void CNetObject::SetExistsFor(int32_t, bool) {}

void CNetObject::ClearExistsFor() {}

void CNetObject::MarkSyncFresh() {}

bool CNetObject::SetData(std::string_view, const CArgument*, bool)
{
    return false;
}

bool CNetObject::RemoveData(std::string_view)
{
    return false;
}

void CNetObject::RemoveAllData() {}

bool CNetObject::SendToStreamedIn(CUnlimitedStream*, int, int, uint8_t) const
{
    return false;
}

void CNetObject::Touch() {}

} // namespace Tessel3D
