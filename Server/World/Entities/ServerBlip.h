#pragma once
// Blips: marks on the players' maps, at a position of their own or on the entity
// they are attached to (their parent), showing a colour or an icon.

#include "World/Entities/PlacedElements.h"

// Blip flags: the two options of attached blips, and whether the value is an icon.
constexpr uint8_t BLIP_OPTION_1 = 0x01;
constexpr uint8_t BLIP_OPTION_2 = 0x02;
constexpr uint8_t BLIP_ICON = 0x04;

class CServerBlip : public CServerPlacedElement
{
public:
    explicit CServerBlip(CRivoServerManager& game);

    // Create data: position, u8 flags, u8 size, u32 value; reading takes the same
    // fields without the position.
    bool ReadCreateData(Tessel3D::Stream* pStream) override;
    bool WriteCreateData(Tessel3D::Stream* pStream) override;
    // Sync data: the position; an attached blip ignores the one it reads.
    bool ReadSyncData(Tessel3D::Stream* pStream) override;
    bool WriteSyncData(Tessel3D::Stream* pStream) override;
    // An attached blip is where its entity is.
    bool GetPosition(Tessel3D::Vector3D& position) const override;

    // Attached: the parent is an entity.
    bool IsAttached() const;
    uint8_t GetBlipFlags() const { return m_BlipFlags; }
    void SetBlipFlags(uint8_t flags) { m_BlipFlags = flags; }
    uint8_t GetSize() const { return m_Size; }
    void SetSize(uint8_t size) { m_Size = size; }
    // A colour, or an icon number with BLIP_ICON.
    uint32_t GetValue() const { return m_Value; }
    void SetValue(uint32_t value) { m_Value = value; }

private:
    uint8_t m_BlipFlags = BLIP_OPTION_1;
    uint8_t m_Size = 3;
    uint32_t m_Value = 0x00FF00FF;
};
