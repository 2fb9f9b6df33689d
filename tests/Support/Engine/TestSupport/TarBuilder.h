#pragma once
// Builds tar archives in memory, one 512-byte header at a time, so tests can
// make exactly the malformed archives they need.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace TarTest
{

struct Member
{
    std::string name{};
    std::string data{};
    char typeFlag = '0';
    std::string prefix{};
    bool ustar = true;
    // Overrides the size field (octal digits) when not empty.
    std::string sizeField{};
};

inline void WriteField(std::string& header, size_t offset, size_t width, std::string_view text)
{
    header.replace(offset, std::min(width, text.size()), text.substr(0, width));
}

inline std::string Octal(uint64_t value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%0*llo", digits, static_cast<unsigned long long>(value));
    return text;
}

// The header's checksum field set from its bytes (summed as signed bytes if asked).
inline void SetChecksum(std::string& header, bool signedSum = false)
{
    header.replace(148, 8, 8, ' ');
    int64_t sum = 0;
    for (char c : header)
        sum += signedSum ? static_cast<int8_t>(c) : static_cast<uint8_t>(c);
    WriteField(header, 148, 8, Octal(static_cast<uint64_t>(sum), 6) + std::string(1, '\0') + " ");
}

inline std::string Header(const Member& member, bool signedSum = false)
{
    std::string header(512, '\0');
    WriteField(header, 0, 100, member.name);
    WriteField(header, 100, 8, "0000644");
    WriteField(header, 124, 12, member.sizeField.empty() ? Octal(member.data.size(), 11) : member.sizeField);
    WriteField(header, 136, 12, Octal(1700000000, 11));
    header[156] = member.typeFlag;
    if (member.ustar)
        WriteField(header, 257, 8,
                   std::string("ustar\0"
                               "00",
                               8));
    WriteField(header, 345, 155, member.prefix);
    SetChecksum(header, signedSum);
    return header;
}

inline std::string Padded(std::string data)
{
    data.resize((data.size() + 511) / 512 * 512, '\0');
    return data;
}

// Header and padded data of each member, then the two zero blocks that end an archive.
template <class... Members> std::string Archive(const Members&... members)
{
    std::string archive;
    ((archive += Header(members) + Padded(members.data)), ...);
    return archive + std::string(1024, '\0');
}

} // namespace TarTest
