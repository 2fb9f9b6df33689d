/*
 * Decodes a PNG from a Stream into a CMipLevel as 8-bit RGBA. DecodePng first checks the signature
 * bytes itself. It then runs two libpng stages, ReadHeader and then ReadRows, each with its own
 * setjmp, with the level sized and locked in between. OnPngError stores libpng's message in a
 * PngErrorText owned by DecodePng and jumps back to the running stage. CPngReader frees the libpng
 * structures on every exit path.
 */
#include "Textures/PngDecoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace Tessel3D
{

namespace
{

// Checked by DecodePng before any libpng setup, so a non-PNG stream is rejected cheaply.
constexpr uint8_t PNG_SIGNATURE_START[4] = {0x89, 'P', 'N', 'G'};

// libpng reports errors by longjmp to the setjmp of the stage that is running. Each
// stage below is a small function without C++ objects, so no destructor is skipped.
struct PngErrorText
{
    char text[160];
};

void OnPngError(png_structp png, png_const_charp message)
{
    auto* pError = static_cast<PngErrorText*>(png_get_error_ptr(png));
    // Long messages are cut to fit the buffer.
    snprintf(pError->text, sizeof(pError->text), "%s", message);
    // Does not return; control resumes at the setjmp of the running stage, which then returns
    // false.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromStream(png_structp png, png_bytep data, size_t length)
{
    auto* pStream = static_cast<Stream*>(png_get_io_ptr(png));
    // A short read becomes a libpng error, so the stage fails with this message.
    if (pStream->Read(data, length) != length)
        png_error(png, "Unexpected end of image data");
}

struct PngHeader
{
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
};

// Reads the header and sets up the conversion of every accepted layout to RGBA.
bool ReadHeader(png_structp png, png_infop info, PngHeader& header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    // The signature bytes were already consumed by DecodePng, so libpng is told to skip them.
    png_set_sig_bytes(png, sizeof(PNG_SIGNATURE_START));
    png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    png_read_info(png, info);

    int bitDepth;
    png_get_IHDR(png, info, &header.width, &header.height, &bitDepth, &header.colorType, nullptr, nullptr, nullptr);
    if (bitDepth != 8)
        png_error(png, "Unsupported bit depth");
    // Computed in 64 bits so that two large 32-bit sides cannot overflow.
    if (uint64_t(header.width) * header.height > PNG_MAX_PIXELS)
        png_error(png, "Image too large");

    switch (header.colorType)
    {
    case PNG_COLOR_TYPE_RGB_ALPHA:
        break;
    case PNG_COLOR_TYPE_RGB:
        // Adds an opaque 0xFF alpha byte after each RGB pixel.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_GRAY:
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        break;
    default:
        png_error(png, "Unsupported colour type");
    }
    // Interlaced images are deinterlaced by png_read_image over the row pointers.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms, each row must match the width times 4 bytes that the level's layout
    // assumes.
    if (png_get_rowbytes(png, info) != size_t(header.width) * 4)
        png_error(png, "Unexpected row size");
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

class CPngReader
{
public:
    explicit CPngReader(PngErrorText& error)
    {
        // The address of the error text becomes libpng's error pointer, read back in OnPngError.
        m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
        if (m_Png)
            m_Info = png_create_info_struct(m_Png);
    }
    ~CPngReader() { png_destroy_read_struct(&m_Png, m_Info ? &m_Info : nullptr, nullptr); }
    CPngReader(const CPngReader&) = delete;
    CPngReader& operator=(const CPngReader&) = delete;

    png_structp m_Png = nullptr;
    png_infop m_Info = nullptr;
};

} // namespace

EPngResult DecodePng(Stream* pStream, CMipLevel& level, std::string& error)
{
    uint8_t signature[sizeof(PNG_SIGNATURE_START)];
    if (pStream->Read(signature, sizeof(signature)) != sizeof(signature) ||
        memcmp(signature, PNG_SIGNATURE_START, sizeof(signature)) != 0)
        return EPngResult::NotPng;

    PngErrorText errorText{};
    CPngReader reader(errorText);
    // A failed read struct also leaves m_Info null, so this one check covers both allocations.
    if (!reader.m_Info)
    {
        error = "Out of memory";
        return EPngResult::Failed;
    }
    png_set_read_fn(reader.m_Png, pStream, ReadFromStream);

    PngHeader header;
    uint8_t* pPixels = nullptr;
    // Evaluated left to right and stops at the first failure; pPixels is set only when Lock
    // succeeds.
    bool bDecoded = ReadHeader(reader.m_Png, reader.m_Info, header) && level.SetSize(header.width, header.height) &&
                    (pPixels = level.Lock()) != nullptr;
    if (bDecoded)
    {
        std::vector<png_bytep> rows(header.height);
        for (png_uint_32 y = 0; y < header.height; ++y)
            rows[y] = pPixels + size_t(y) * header.width * 4;
        bDecoded = ReadRows(reader.m_Png, rows.data());
        level.Unlock();
    }
    if (!bDecoded)
    {
        // An empty message means no libpng error was recorded, so the failure came from sizing or
        // locking the level.
        error = errorText.text[0] ? errorText.text : "Out of memory";
        level.Clear();
        return EPngResult::Failed;
    }
    // Only source types with their own alpha set the flag; filled-in alpha is always opaque.
    level.SetAlpha(header.colorType == PNG_COLOR_TYPE_RGB_ALPHA || header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA);
    return EPngResult::Decoded;
}

} // namespace Tessel3D
