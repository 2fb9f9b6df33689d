#include "Platform/ThreadName.h"

#include <pthread.h>
#include <string>

namespace Platform
{

void SetCurrentThreadName(std::string_view name)
{
    constexpr size_t MAX_NAME_BYTES = 15;
    size_t length = std::min(name.size(), MAX_NAME_BYTES);
    // Do not cut a UTF-8 sequence in half.
    while (length < name.size() && length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    ::pthread_setname_np(::pthread_self(), std::string(name.substr(0, length)).c_str());
}

} // namespace Platform
