#include "Listing/JsonText.h"

#include "Engine/Text.h"

namespace VortanListing
{

std::string JsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                quoted += Tessel3D::FormatString("\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            else
                quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace VortanListing
