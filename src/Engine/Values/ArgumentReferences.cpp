/*
 * Holds references to engine objects inside dynamic values. An element reference travels as a
 * 32-bit network id. On read, the id is resolved to an object through the value's context; on
 * write, the id is taken again from the held object. Local instances have no encoding, and
 * functions read back empty.
 */
#include "Engine/Arguments.h"

namespace Tessel3D
{

CArgument* CBaseObject::CreateArgument()
{
    return new CArgumentObject(this);
}

CArgumentNetObject::CArgumentNetObject(int32_t networkId, CBaseObject* pObject)
    : CArgument(ARGUMENT_NETOBJECT), m_NetworkId(networkId), m_pObject(pObject)
{
}

bool CArgumentNetObject::Read(Stream* pStream)
{
    if (!ReadValue(pStream, m_NetworkId))
        return false;
    IArgumentContext* pContext = GetContext();
    // Without a context, or when no object has this id, the reference keeps the id and holds null.
    m_pObject = TRef<CBaseObject>(pContext ? pContext->FindObjectByNetworkId(m_NetworkId) : nullptr);
    return true;
}

bool CArgumentNetObject::GetSize(uint64_t& size) const
{
    // The encoding is four bytes, the id alone.
    size = sizeof(int32_t);
    return true;
}

bool CArgumentNetObject::Write(Stream* pStream) const
{
    IArgumentContext* pContext = GetContext();
    // When both a held object and a context exist, the object's current id is written. Otherwise
    // the id that was read or given at construction is written.
    int32_t networkId = m_pObject && pContext ? pContext->GetNetworkId(m_pObject.Get()) : m_NetworkId;
    return WriteValue(pStream, networkId);
}

TRef<CArgument> CArgumentNetObject::Clone() const
{
    return MakeCopy<CArgumentNetObject>(m_NetworkId, m_pObject.Get());
}

CArgumentObject::CArgumentObject(CBaseObject* pObject) : CArgument(ARGUMENT_OBJECT), m_pObject(pObject) {}

// Instances have no encoding: containers holding one fail to read or write.
bool CArgumentObject::Read(Stream*)
{
    return false;
}

bool CArgumentObject::GetSize(uint64_t&) const
{
    return false;
}

bool CArgumentObject::Write(Stream*) const
{
    return false;
}

TRef<CArgument> CArgumentObject::Clone() const
{
    return MakeCopy<CArgumentObject>(m_pObject.Get());
}

CArgumentFunction::CArgumentFunction(CFunction* pFunction) : CArgument(ARGUMENT_FUNCTION), m_pFunction(pFunction) {}

// Functions cross the wire as their type id alone and arrive empty.
bool CArgumentFunction::Read(Stream*)
{
    m_pFunction.Reset();
    return true;
}

TRef<CArgument> CArgumentFunction::Clone() const
{
    return MakeCopy<CArgumentFunction>(m_pFunction.Get());
}

} // namespace Tessel3D
