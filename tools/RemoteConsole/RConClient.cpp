/*
 * A remote console client on a CWebConnection that moves through states. Open connects and sets
 * Connecting; OnConnected sends the login and sets LoggingIn; the login reply chooses Ready or
 * Refused; and a disconnect turns any state except Refused into Closed. Outgoing messages are a
 * frame marker byte followed by a Packet. Command replies are printed and counted for the caller.
 */
#include "RemoteConsole/RConClient.h"

#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Multiplayer/Transport/Packet.h"

#include <cstdio>

using namespace Tessel3D;

namespace
{

constexpr uint32_t MSG_COMMAND = 1;
constexpr uint32_t MSG_LOGIN = 2;

} // namespace

bool CRConClient::Open(const std::string& address, std::string password)
{
    m_Password = std::move(password);
    if (!Connect("ws://" + address + "/", {}, {}))
        return false;
    m_State = EState::Connecting;
    return true;
}

bool CRConClient::SendLine(const std::string& line)
{
    return m_State == EState::Ready && SendMessage(MSG_COMMAND, line);
}

bool CRConClient::SendMessage(uint32_t messageId, const std::string& text)
{
    Packet packet(messageId);
    WriteString(&packet, text);
    // The frame marker byte goes before the packet bytes.
    std::vector<uint8_t> bytes{CWebConnection::FRAME_MARKER};
    bytes.insert(bytes.end(), packet.GetBuffer(), packet.GetBuffer() + packet.GetSize());
    return SendToAll(bytes);
}

void CRConClient::OnConnected(CWebPeer&)
{
    m_State = EState::LoggingIn;
    SendMessage(MSG_LOGIN, m_Password);
}

void CRConClient::OnDisconnected(CWebPeer&)
{
    if (m_State != EState::Refused)
        m_State = EState::Closed;
}

void CRConClient::OnMessage(CWebPeer&, std::span<const uint8_t> bytes)
{
    CMemoryStream stream(bytes.data(), bytes.size());
    uint32_t signature = 0;
    uint32_t messageId = 0;
    uint8_t value = 0;
    // A reply must start with Packet::SIGNATURE, then an id and a one-byte value; anything
    // shorter, or with another signature, is ignored.
    if (!ReadValue(&stream, signature) || signature != Packet::SIGNATURE || !ReadValue(&stream, messageId) ||
        !ReadValue(&stream, value))
        return;
    std::string text;
    if (messageId == MSG_LOGIN && m_State == EState::LoggingIn)
        m_State = value == 1 ? EState::Ready : EState::Refused;
    else if (messageId == MSG_COMMAND && ReadString(&stream, text))
    {
        ++m_ReceivedLines;
        // The value byte acts as the log level: LOG_WARN and above go to standard error.
        std::fprintf(value >= LOG_WARN ? stderr : stdout, "%s\n", EscapeControlCharacters(text).c_str());
    }
}
