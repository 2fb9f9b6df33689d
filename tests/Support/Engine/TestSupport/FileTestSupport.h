#pragma once
// Small helpers of the file system tests: whole-stream and whole-file reads, the
// source and build trees, and throw-away real directories.

#include "Engine/Stream.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace FileTest
{

// Everything from the stream's position to its end; "<missing>" for no stream.
inline std::string ReadAll(Tessel3D::Stream* pStream)
{
    if (!pStream)
        return "<missing>";
    std::string data(pStream->GetSize(), '\0');
    data.resize(pStream->Read(data.data(), data.size()));
    return data;
}

inline std::string ReadRealFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The source or build tree CTest passes in (VORTAN_SOURCE_DIR, VORTAN_BINARY_DIR).
inline std::filesystem::path TreePath(const char* variable, const std::string& relativePath)
{
    const char* pRoot = std::getenv(variable);
    return std::filesystem::path(pRoot ? pRoot : ".") / relativePath;
}

// A fresh real directory, removed with everything in it afterwards.
struct TempDirectory
{
    TempDirectory()
        : path(std::filesystem::temp_directory_path() / ("vortan-files-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(path);
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }

    void Write(const std::string& relativePath, const std::string& data) const
    {
        std::filesystem::create_directories((path / relativePath).parent_path());
        std::ofstream(path / relativePath, std::ios::binary) << data;
    }

    std::filesystem::path path;
};

} // namespace FileTest
