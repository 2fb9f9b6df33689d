#pragma once
// Trains: vehicles on a track. While on the rails their sync data is only the
// position along the track and the speed; a derailed train syncs as a physical.
// A train goes when its client lets it go.

#include "World/Entities/ServerVehicle.h"

// Train flags, kept in one byte.
constexpr uint8_t TRAIN_DERAILED = 0x02;
constexpr uint8_t TRAIN_HEADLIGHTS = 0x04;
constexpr uint8_t TRAIN_TAILLIGHTS = 0x08;
constexpr uint8_t TRAIN_FLAG_MASK = 0x0F;

class CServerTrain : public CServerVehicle
{
public:
    explicit CServerTrain(CRivoServerManager& game);

    // Create data: the vehicle's, then u8 flags and u8 track.
    bool ReadCreateData(Tessel3D::Stream* pStream) override;
    bool WriteCreateData(Tessel3D::Stream* pStream) override;
    // Sync data, instead of all its bases': u8 flags; derailed: the physical's
    // complete sync data, else f32 track position and f32 speed.
    bool ReadSyncData(Tessel3D::Stream* pStream) override;
    bool WriteSyncData(Tessel3D::Stream* pStream) override;

    bool HasTrainFlags(uint8_t flags) const { return (m_TrainFlags & flags) == flags; }
    void SetTrainFlags(uint8_t flags, bool bSet);
    uint8_t GetTrack() const { return m_Track; }
    void SetTrack(uint8_t track) { m_Track = track; }
    float GetTrackPosition() const { return m_TrackPosition; }
    float GetSpeed() const { return m_Speed; }
    // False (nothing stored) for a value that is not finite.
    bool SetTrackPosition(float position);
    bool SetSpeed(float speed);

private:
    uint8_t m_TrainFlags = 0;
    uint8_t m_Track = 0;
    float m_TrackPosition = 0.0f;
    float m_Speed = 0.0f;
};
