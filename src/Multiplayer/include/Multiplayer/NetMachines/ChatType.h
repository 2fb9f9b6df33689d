#pragma once
// The colour field of a chat message when it is not an ARGB colour: the kind of
// line, and the values of the CHAT_TYPE_* script constants.

#include <cstdint>

namespace Tessel3D
{

enum EChatType : uint32_t
{
    CHAT_TYPE_NONE = 0,
    CHAT_TYPE_CHAT = 1,
    CHAT_TYPE_INFO = 2,
    CHAT_TYPE_DEBUG = 3,
};

} // namespace Tessel3D
