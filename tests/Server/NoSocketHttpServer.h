#pragma once
// An HTTP resource server that opens no socket, for servers started by unit tests.

#include "Web/HttpServer.h"

class CNoSocketHttpServer : public CHttpServer
{
public:
    bool Start(const std::string&, uint16_t) override { return true; }
    void Stop() override {}
};
