#pragma once
// The command output of one remote console line: every reply the command writes
// goes to the connection that sent the line, as message 1 with its level.

#include "Scripting/Commands/CommandOutput.h"

class CRConServer;
class CWebPeer;

class CRConLogger final : public Tessel3D::ICommandOutput
{
public:
    CRConLogger(CRConServer& server, CWebPeer& peer) : m_Server(server), m_Peer(peer) {}

    void Write(int level, std::string_view text) override;

private:
    CRConServer& m_Server;
    CWebPeer& m_Peer;
};
