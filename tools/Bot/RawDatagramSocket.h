#pragma once
// A plain UDP socket for connectionless traffic: server queries and datagrams
// that are not ENet protocol at all.

#include <cstdint>
#include <enet/enet.h>
#include <optional>
#include <string>
#include <vector>

namespace VortanBot
{

class CRawDatagramSocket
{
public:
    // Sends from localAddress when given (another loopback address such as
    // 127.0.0.2 stands for another host); not open when it cannot be bound.
    explicit CRawDatagramSocket(const std::string& localAddress = {});
    ~CRawDatagramSocket();
    CRawDatagramSocket(const CRawDatagramSocket&) = delete;
    CRawDatagramSocket& operator=(const CRawDatagramSocket&) = delete;

    bool IsOpen() const { return m_Socket != ENET_SOCKET_NULL; }
    bool SendTo(const std::string& host, uint16_t port, const void* pData, size_t length);
    bool SendTo(const std::string& host, uint16_t port, const std::vector<uint8_t>& data)
    {
        return SendTo(host, port, data.data(), data.size());
    }
    // The next datagram that arrives within the timeout.
    std::optional<std::vector<uint8_t>> Receive(uint32_t timeoutMs);

private:
    ENetSocket m_Socket;
};

} // namespace VortanBot
