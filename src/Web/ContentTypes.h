#pragma once
// The Content-Type a file is served with, by its extension (any letter case);
// application/octet-stream for everything not listed.

#include <filesystem>
#include <string_view>

std::string_view ContentTypeFor(const std::filesystem::path& file);
