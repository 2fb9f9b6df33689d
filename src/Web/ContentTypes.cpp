/*
 * Looks up the Content-Type of a file by its lowercased extension in a fixed table of 24 entries,
 * falling back to application/octet-stream.
 */
#include "ContentTypes.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace
{

// Keys include the leading dot because path::extension returns it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> CONTENT_TYPES = {{
    {".html", "text/html"},        {".htm", "text/html"},         {".css", "text/css"},
    {".txt", "text/plain"},        {".xml", "text/xml"},          {".js", "application/javascript"},
    {".json", "application/json"}, {".pdf", "application/pdf"},   {".zip", "application/zip"},
    {".gz", "application/gzip"},   {".tar", "application/x-tar"}, {".wasm", "application/wasm"},
    {".png", "image/png"},         {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},         {".bmp", "image/bmp"},         {".ico", "image/x-icon"},
    {".svg", "image/svg+xml"},     {".webp", "image/webp"},       {".wav", "audio/wav"},
    {".mp3", "audio/mpeg"},        {".ogg", "audio/ogg"},         {".mp4", "video/mp4"},
}};

} // namespace

std::string_view ContentTypeFor(const std::filesystem::path& file)
{
    // Only the last extension counts: "site.tar.gz" gives ".gz", and "photo.JPG" becomes ".jpg",
    // which maps to image/jpeg; a name without an extension gives an empty string, which matches
    // nothing.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : CONTENT_TYPES)
    {
        if (extension == known)
            return type;
    }
    return "application/octet-stream";
}
