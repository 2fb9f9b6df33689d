#pragma once
// Server queries as a part of the server: at the end of every running pulse, the
// snapshot the network's query responder answers from is rebuilt from the
// settings, the rules and the admitted clients, and the queries the responder
// refused over their budget are reported.

#include "ServerPart.h"

class CRules;
class CServerNetwork;
struct SServerSettings;

class CServerQuery : public CServerPart
{
public:
    CServerQuery(CServerNetwork& network, const SServerSettings& settings, const CRules& rules);

    void Pulse(double frameDelta) override;

private:
    CServerNetwork& m_Network;
    const SServerSettings& m_Settings;
    const CRules& m_Rules;
};
