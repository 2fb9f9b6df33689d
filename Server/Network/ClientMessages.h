#pragma once
// Payloads of the messages the server sends while admitting clients and while they
// play, written after a packet's header.

#include "Multiplayer/NetMachines/ClientTable.h"

#include <string_view>

class CConfigVariables;

// Message 30: u16 count, then per variable a varint size and that many bytes
// holding the name and the value strings.
void WriteConfigVariables(Tessel3D::Stream* pStream, const CConfigVariables& variables);

// Message 19: u16 number of clients in the table, u16 max players, then per client
// in slot order its u32 index and description.
void WriteClientList(Tessel3D::Stream* pStream, const Tessel3D::CClientTable& clients, uint16_t maxPlayers);

// Messages 20 (u16 1, u32 index, description) and 21 (u16 1, u32 index) are
// batches of one client; false when the description could not be written.
bool WriteClientJoined(Tessel3D::Stream* pStream, const Tessel3D::CNetMachine& client);
void WriteClientLeft(Tessel3D::Stream* pStream, int32_t index);

// Message 6: u32 byte count, u32 colour, the UTF-8 text.
void WriteChat(Tessel3D::Stream* pStream, std::string_view text, uint32_t colour);
