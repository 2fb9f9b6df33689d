#pragma once
// Message identifiers of the game protocol (the u32 after the packet signature).
// Direction: C->S client to server, S->C server to client. Any other id is ignored
// on receipt.

#include <cstdint>

namespace Tessel3D
{

// The protocol version a connecting client must send in its connect request.
constexpr uint32_t NETWORK_PROTOCOL_VERSION = 29;

enum EMessageId : uint32_t
{
    MSG_CONNECT_REQUEST = 1,          // C->S
    MSG_CONNECT_ACCEPTED = 2,         // S->C
    MSG_CLIENT_READY = 3,             // C->S
    MSG_ELEMENT_SYNC = 4,             // both: element sync batch
    MSG_OWN_PLAYER = 5,               // S->C: the receiving client's own player element
    MSG_CHAT = 6,                     // both
    MSG_COMMAND = 7,                  // C->S
    MSG_RESOURCES_STARTED = 8,        // S->C: count and resource descriptions
    MSG_RESOURCE_STOPPED = 9,         // S->C: name hash of the resource
    MSG_NETWORK_EVENT = 10,           // both: script network event
    MSG_ELEMENT_CREATE = 11,          // S->C: element create batch
    MSG_ELEMENT_DESTROY = 12,         // S->C: element destroy batch; C->S: release report
    MSG_ELEMENT_SYNCER = 13,          // S->C: element syncer changed
    MSG_JOINED = 14,                  // S->C: joined acknowledgement
    MSG_ELEMENT_PARENT = 15,          // S->C
    MSG_QUIT = 16,                    // C->S
    MSG_GAME_MODE = 17,               // S->C: game mode text
    MSG_ELEMENT_NAME = 18,            // S->C
    MSG_CLIENT_LIST = 19,             // S->C
    MSG_CLIENT_JOINED = 20,           // S->C
    MSG_CLIENT_LEFT = 21,             // S->C
    MSG_ELEMENT_DATA = 22,            // S->C: element data set or removed
    MSG_ELEMENT_DATA_CLEARED = 23,    // S->C
    MSG_CLIENT_DATA = 24,             // S->C: client data set or removed
    MSG_CLIENT_DATA_CLEARED = 25,     // S->C
    MSG_CLIENT_PLAYER = 26,           // S->C: a client's player element changed
    MSG_KEY_BIND = 27,                // C->S: key bind input
    MSG_ELEMENT_DIMENSION = 28,       // S->C
    MSG_SERVER_NAME = 29,             // S->C: server name text
    MSG_CVARS = 30,                   // S->C: configuration variable table
    MSG_SYNCER_REQUEST = 31,          // C->S
    MSG_CLIENT_ACTIVE = 33,           // C->S: client active flag
    MSG_CLIENT_FLAGS = 34,            // S->C: administrator and console flags changed
    MSG_PED_VEHICLE_STATE = 101,      // S->C
    MSG_WORLD_CLOCK = 103,            // S->C
    MSG_WEATHER = 104,                // S->C
    MSG_ELEMENT_MODEL = 105,          // S->C
    MSG_PED_VEHICLE_ENTER_EXIT = 106, // both
    MSG_PED_WASTED = 107,             // C->S
    MSG_CAMERA_FADE = 108,            // S->C
    MSG_WORLD_TIMER = 109,            // S->C
    MSG_WORLD_BRIDGE = 110,           // S->C: bridge value (first game only)
    MSG_LOCAL_VEHICLE = 111,          // C->S: client-created vehicle
    MSG_LOCAL_ELEMENT_ANSWER = 112,   // S->C: network id of a client-created element or -1
    MSG_LOCAL_PED = 116,              // C->S: client-created ped
    MSG_VEHICLE_COLOURS = 117,        // S->C
    MSG_VEHICLE_REPAIRED = 118,       // S->C
    MSG_VEHICLE_LOCKED = 119,         // S->C
    MSG_VEHICLE_FIRST_FLAG = 120,     // both: vehicle state flags
    MSG_VEHICLE_SECOND_FLAG = 121,    // both
    MSG_PED_FALL = 123,               // both: ped actions relayed to other clients
    MSG_PED_JUMP = 124,               // both
    MSG_PED_CROUCH = 125,             // both
    MSG_PED_UNCROUCH = 126,           // both
    MSG_PED_ACTION = 128,             // both
    MSG_GIVE_WEAPON = 129,            // S->C
    MSG_WORLD_MINUTE_DURATION = 130,  // S->C
    MSG_PICKUP_COLLECTED = 132,       // C->S
    MSG_FOUR_PEER_RELAY = 133,        // both: fourth-game peer relay
    MSG_FOUR_SESSION_EPISODE = 134,   // S->C: fourth-game session messages
    MSG_FOUR_QUICK_MATCH = 135,       // S->C
    MSG_FOUR_HOST_SESSION = 136,      // S->C
    MSG_FOUR_JOIN_SESSION = 137,      // S->C
    MSG_FOUR_SESSION_INFO = 138,      // C->S: fourth-game session and host data
    MSG_FOUR_REQUEST_SESSION = 139,   // C->S
    MSG_FOUR_HOST_DATA = 140,         // C->S
    MSG_FOUR_HOST_DATA_REQUEST = 141, // C->S
    MSG_FOUR_HOST_DATA_REPLY = 142,   // S->C
    MSG_FOUR_PEER_RELAY_VALUE = 143,  // both: fourth-game peer relay with a value
    MSG_PED_STATE_144 = 144,          // both: ped state relays
    MSG_PED_STATE_145 = 145,          // both
    MSG_PED_STATE_146 = 146,          // both
    MSG_PED_STATE_147 = 147,          // both
    MSG_PED_STATE_148 = 148,          // both
    MSG_FILE_CHECK = 149,             // both: client file check list and reply
    MSG_ELEMENT_INTERIOR = 150,       // S->C
    MSG_CAMERA_INTERIOR = 151,        // both
    MSG_SESSION_NUMBER = 152,         // C->S
    MSG_TRAINERS_ALLOWED = 153,       // S->C
    MSG_FOUR_NETWORK_EVENT = 154,     // C->S
    MSG_PLAYER_POSITION = 180,        // S->C
};

// Every id the server reads from clients.
constexpr uint32_t CLIENT_MESSAGE_IDS[] = {
    MSG_CONNECT_REQUEST,
    MSG_CLIENT_READY,
    MSG_ELEMENT_SYNC,
    MSG_CHAT,
    MSG_COMMAND,
    MSG_NETWORK_EVENT,
    MSG_ELEMENT_DESTROY,
    MSG_QUIT,
    MSG_KEY_BIND,
    MSG_SYNCER_REQUEST,
    MSG_CLIENT_ACTIVE,
    MSG_PED_VEHICLE_ENTER_EXIT,
    MSG_PED_WASTED,
    MSG_LOCAL_VEHICLE,
    MSG_LOCAL_PED,
    MSG_VEHICLE_FIRST_FLAG,
    MSG_VEHICLE_SECOND_FLAG,
    MSG_PED_FALL,
    MSG_PED_JUMP,
    MSG_PED_CROUCH,
    MSG_PED_UNCROUCH,
    MSG_PED_ACTION,
    MSG_PICKUP_COLLECTED,
    MSG_FOUR_PEER_RELAY,
    MSG_FOUR_SESSION_INFO,
    MSG_FOUR_REQUEST_SESSION,
    MSG_FOUR_HOST_DATA,
    MSG_FOUR_HOST_DATA_REQUEST,
    MSG_FOUR_PEER_RELAY_VALUE,
    MSG_PED_STATE_144,
    MSG_PED_STATE_145,
    MSG_PED_STATE_146,
    MSG_PED_STATE_147,
    MSG_PED_STATE_148,
    MSG_FILE_CHECK,
    MSG_CAMERA_INTERIOR,
    MSG_SESSION_NUMBER,
    MSG_FOUR_NETWORK_EVENT,
};

} // namespace Tessel3D
