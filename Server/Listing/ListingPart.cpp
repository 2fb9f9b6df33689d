/*
 * Runs the announcer each pulse only while the server browser setting is on.
 */
#include "Listing/ListingPart.h"

#include "ServerSettings.h"

void CListingPart::Pulse(double frameDelta)
{
    if (m_Settings.serverBrowser)
        m_Announcer.Run(static_cast<float>(frameDelta));
}

void CListingPart::Stop()
{
    m_Announcer.Disable();
}
