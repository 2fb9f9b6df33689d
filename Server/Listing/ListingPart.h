#pragma once
// The server listing as a part of the server: while "serverbrowser" is on, every
// pulse runs the announcer right after the transport took in what arrived; at
// the stop its connection closes for good.

#include "Listing/MasterlistAnnouncer.h"
#include "ServerPart.h"

class CListingPart : public CServerPart
{
public:
    CListingPart(const SServerSettings& settings, const CServerNetwork& network, const Tessel3D::Context* pContext)
        : m_Settings(settings), m_Announcer(settings, network, pContext)
    {
    }

    void Pulse(double frameDelta) override;
    void Stop() override;

    // What other parts tell the listing.
    IServerListing& GetNotifier() { return m_Announcer; }
    CMasterlistAnnouncer& GetAnnouncer() { return m_Announcer; }

private:
    const SServerSettings& m_Settings;
    CMasterlistAnnouncer m_Announcer;
};
