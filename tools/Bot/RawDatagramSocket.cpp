/*
 * Wraps one ENet datagram socket to send and receive raw UDP outside the ENet protocol. The
 * constructor opens the socket once, bound to a local address if one is given. SendTo resolves the
 * destination on every call, and Receive waits up to the timeout for one datagram. A socket that
 * failed to open stays closed: SendTo returns false, Receive returns nothing and the destructor
 * has nothing to destroy.
 */
#include "Bot/RawDatagramSocket.h"

#include "Multiplayer/Transport/ENetLibrary.h"

namespace VortanBot
{

namespace
{

// Larger than any datagram the transport accepts.
constexpr size_t MAX_DATAGRAM = 65536;

// A datagram socket on the local address (any port), or on any address when empty.
ENetSocket OpenSocket(const std::string& localAddress)
{
    if (!Tessel3D::InitialiseENet())
        return ENET_SOCKET_NULL;
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL || localAddress.empty())
        return socket;
    ENetAddress local = {};
    if (enet_address_set_host(&local, localAddress.c_str()) != 0 || enet_socket_bind(socket, &local) != 0)
    {
        // If resolving or binding fails, the socket is closed, so the object reports not open
        // instead of sending from some other address.
        enet_socket_destroy(socket);
        return ENET_SOCKET_NULL;
    }
    return socket;
}

} // namespace

CRawDatagramSocket::CRawDatagramSocket(const std::string& localAddress) : m_Socket(OpenSocket(localAddress)) {}

CRawDatagramSocket::~CRawDatagramSocket()
{
    if (IsOpen())
        enet_socket_destroy(m_Socket);
}

bool CRawDatagramSocket::SendTo(const std::string& host, uint16_t port, const void* pData, size_t length)
{
    ENetAddress address = {};
    address.port = port;
    if (!IsOpen() || enet_address_set_host(&address, host.c_str()) != 0)
        return false;
    ENetBuffer buffer;
    buffer.data = const_cast<void*>(pData);
    buffer.dataLength = length;
    // True only when the whole buffer went out as one datagram.
    return enet_socket_send(m_Socket, &address, &buffer, 1) == static_cast<int>(length);
}

std::optional<std::vector<uint8_t>> CRawDatagramSocket::Receive(uint32_t timeoutMs)
{
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    if (!IsOpen() || enet_socket_wait(m_Socket, &condition, timeoutMs) != 0 || !(condition & ENET_SOCKET_WAIT_RECEIVE))
        return std::nullopt;
    // Every call allocates the full buffer and then shrinks it to the received size. The sender's
    // address is not kept.
    std::vector<uint8_t> data(MAX_DATAGRAM);
    ENetBuffer buffer;
    buffer.data = data.data();
    buffer.dataLength = data.size();
    ENetAddress sender;
    int received = enet_socket_receive(m_Socket, &sender, &buffer, 1);
    // An empty datagram is reported the same way as a timeout or an error.
    if (received <= 0)
        return std::nullopt;
    data.resize(static_cast<size_t>(received));
    return data;
}

} // namespace VortanBot
