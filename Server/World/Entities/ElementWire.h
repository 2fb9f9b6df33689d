#pragma once
// Wire helpers of the element kinds: plain structures (vectors, matrices, byte
// blocks) as they lie in memory, and the small messages an element sends when one
// of its fields changes: the element's network id followed by fixed-width fields,
// to every client that has the element. An element without a network id is known
// to nobody, so nothing is sent for it.

#include "Engine/Stream.h"
#include "Multiplayer/NetObjects/NetObject.h"
#include "Multiplayer/Transport/Packet.h"

#include <cstdint>
#include <type_traits>

template <class T> bool WritePlain(Tessel3D::Stream* pStream, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return pStream->Write(&value, sizeof(T)) == sizeof(T);
}

// value is left untouched on a short read.
template <class T> bool ReadPlain(Tessel3D::Stream* pStream, T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T read;
    if (pStream->Read(&read, sizeof(T)) != sizeof(T))
        return false;
    value = read;
    return true;
}

template <class... TFields>
bool SendElementMessage(const Tessel3D::CNetObject& element, uint32_t messageId, const TFields&... fields)
{
    if (element.IsLocal())
        return false;
    Tessel3D::Packet packet(messageId);
    bool bWritten = Tessel3D::WriteValue(&packet, element.GetId()) && (Tessel3D::WriteValue(&packet, fields) && ...);
    return bWritten && element.SendToStreamedIn(&packet);
}
