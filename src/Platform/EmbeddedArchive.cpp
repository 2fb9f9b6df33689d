#include "Platform/EmbeddedArchive.h"

// Defined by the EmbeddedArchive object library (data/EmbeddedArchive.S.in). Weak,
// so that a binary without that library links and reads both as null.
extern "C" const uint8_t vortan_embedded_archive_begin[] __attribute__((weak));
extern "C" const uint8_t vortan_embedded_archive_end[] __attribute__((weak));

namespace Platform
{

std::span<const uint8_t> GetEmbeddedArchive()
{
    if (!vortan_embedded_archive_begin || !vortan_embedded_archive_end)
        return {};
    return {vortan_embedded_archive_begin, vortan_embedded_archive_end};
}

} // namespace Platform
