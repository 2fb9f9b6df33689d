/*
 * Passes each written line to the server as output for this one peer.
 */
#include "RConLogger.h"

#include "RConServer.h"

void CRConLogger::Write(int level, std::string_view text)
{
    m_Server.SendOutput(m_Peer, level, text);
}
