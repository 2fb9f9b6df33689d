// Malformed input from an admitted client: every message id the server handles,
// cut short, with oversized counts and lengths and with random payloads, plus
// packets with a wrong signature or a cut header. The server must stay up, keep the
// client connected and still relay its chat afterwards.

#include "GameServer.h"

#include "Bot/BotMessages.h"

#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <random>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;

// Payloads that break each reader a different way.
std::vector<Bytes> MalformedPayloads(std::mt19937& random)
{
    std::vector<Bytes> payloads = {
        {},                                                       // nothing where fields belong
        {0x01},                                                   // cut inside the first field
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},   // counts and lengths at their maximum
        {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x05, 'h', 'e', 'l', 'l'}, // varint at its limit, string cut short
        {0x00, 0x10, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},         // lengths just past their bounds
    };
    for (size_t size : {7, 33, 1200})
    {
        Bytes bytes(size);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
        payloads.push_back(std::move(bytes));
    }
    return payloads;
}

} // namespace

TEST(MalformedPacketsTest, ServerAndConnectionSurviveAndChatStillWorks)
{
    GameServer server;
    ASSERT_TRUE(server.Start());
    std::unique_ptr<CBotClient> pBot = server.Join("fuzzy");
    std::unique_ptr<CBotClient> pWitness = server.Join("witness");
    ASSERT_TRUE(pBot && pWitness);

    std::mt19937 random(20240229);
    const std::vector<Bytes> payloads = MalformedPayloads(random);
    for (uint32_t messageId : CLIENT_MESSAGE_IDS)
    {
        // Quit ends the connection by design.
        if (messageId == MSG_QUIT)
            continue;
        for (const Bytes& payload : payloads)
            ASSERT_TRUE(pBot->SendMessage(messageId, payload.data(), payload.size()));
        // Reliable packets arrive in order; pumping keeps both sides' queues short.
        pBot->Pump(0);
        pWitness->Pump(0);
    }
    // Headers that are not ours: one byte, cut short, a wrong signature. (An empty
    // packet cannot be sent: ENet's range coder fails on it on the sending side.)
    const uint8_t oneByte[] = {0x02};
    const uint8_t cutHeader[] = {0x02, 0x34, 0x52};
    ASSERT_TRUE(pBot->SendRaw(oneByte, sizeof(oneByte)));
    const uint8_t wrongSignature[] = {0x02, 0x34, 0x52, 0x55, MSG_CHAT, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'};
    ASSERT_TRUE(pBot->SendRaw(cutHeader, sizeof(cutHeader)));
    ASSERT_TRUE(pBot->SendRaw(wrongSignature, sizeof(wrongSignature)));

    pBot->ClearInbox();
    pWitness->ClearInbox();
    ASSERT_TRUE(pBot->SendChat("still here"));
    // Random chat payloads may have gone out first; ours is the last line.
    SChat chat;
    for (std::optional<SBotMessage> message; (message = pWitness->WaitFor(MSG_CHAT));)
    {
        if (DecodeChat(*message, chat) && chat.m_Text == "fuzzy: still here")
            break;
    }
    EXPECT_EQ(chat.m_Text, "fuzzy: still here");
    EXPECT_EQ(chat.m_Colour, 1u);
    // The packets got past the admission gate: the empty network event was read.
    EXPECT_TRUE(server.Process().WaitForOutput("Failed to read the name of a network event.\n"));
    EXPECT_TRUE(pBot->IsConnected());
    EXPECT_FALSE(pBot->GetDisconnectReason());
    EXPECT_TRUE(server.Process().IsRunning());
}
