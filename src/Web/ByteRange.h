#pragma once
// The Range header of a request, for a file of a known size. Only one range of
// bytes is served; several ranges or a header that cannot be read get the whole
// file, as HTTP allows.

#include <cstdint>
#include <string_view>

struct SByteRange
{
    enum EKind
    {
        Whole,         // serve the whole file (200)
        Partial,       // serve first..first+length-1 (206)
        Unsatisfiable, // no byte of the file is in the range (416)
    } kind;
    uint64_t first = 0;
    uint64_t length = 0;
};

SByteRange ParseByteRange(std::string_view header, uint64_t size);
