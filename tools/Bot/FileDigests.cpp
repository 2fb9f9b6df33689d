/*
 * Computes an MD5 digest for each game path the server lists, reading the files below a local root
 * in 64 KiB blocks. ResolveBelowRoot rejects a path before any file is opened, and DigestFile
 * streams one file. ComputeFileDigests keeps the list's order and leaves a default digest for any
 * rejected or unopenable path.
 */
#include "Bot/FileDigests.h"

#include "Engine/FileSystem.h"

#include <algorithm>
#include <sstream>

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

constexpr size_t READ_BLOCK = 64 * 1024;

// The game path as a path below root, or empty when it leaves root. Game paths
// may use either slash.
std::string ResolveBelowRoot(const std::string& root, std::string gamePath)
{
    // Backslashes become slashes before the checks, so a path such as ..\x is rejected too.
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    if (gamePath.empty() || gamePath.front() == '/')
        return {};
    std::istringstream parts(gamePath);
    std::string part;
    while (std::getline(parts, part, '/'))
    {
        // Any .. part is rejected, even one that would stay inside root, such as a/../b.
        if (part == "..")
            return {};
    }
    return root + "/" + gamePath;
}

bool DigestFile(const std::string& path, MD5Digest& digest)
{
    TRef<Stream> pFile = CMountedPath("").Open(path, false);
    if (!pFile)
        return false;
    CMD5 md5;
    std::vector<uint8_t> block(READ_BLOCK);
    uint64_t got;
    while ((got = pFile->Read(block.data(), block.size())) > 0)
        md5.Update(block.data(), got);
    digest = md5.Finish();
    return true;
}

} // namespace

std::vector<MD5Digest> ComputeFileDigests(const std::string& root, const std::vector<std::string>& gamePaths)
{
    // Pre-sized so that digest i always belongs to gamePaths[i], whatever fails.
    std::vector<MD5Digest> digests(gamePaths.size(), MD5Digest{});
    for (size_t i = 0; i < gamePaths.size(); ++i)
    {
        std::string path = ResolveBelowRoot(root, gamePaths[i]);
        // DigestFile fails only when the file cannot be opened, and the entry is then reset.
        if (!path.empty() && !DigestFile(path, digests[i]))
            digests[i] = MD5Digest{};
    }
    return digests;
}

} // namespace VortanBot
