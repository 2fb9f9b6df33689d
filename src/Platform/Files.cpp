/*
 * Thin wrappers over POSIX file descriptors: opening with a mode, read and write loops, seeking,
 * sizes, timestamps, listing directories and creating them. Failure is reported as -1, 0, false,
 * an empty string or an errno value, never by exception. Reads and writes retry interrupted calls
 * and partial transfers. A short count therefore means end of file or an error.
 */
#include "Platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{

int OpenFile(const std::string& path, EFileMode mode)
{
    // O_CLOEXEC keeps the descriptor from passing to child processes after exec.
    int flags = O_CLOEXEC;
    switch (mode)
    {
    case EFileMode::Read:
        flags |= O_RDONLY;
        break;
    case EFileMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case EFileMode::CreateAlways:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    int fd;
    // Mode 0644 matters only when O_CREAT creates the file. Interrupted opens are retried.
    do
        fd = ::open(path.c_str(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // Directories open fine with open(2) but are not files to read or write.
    struct stat info;
    // A failed fstat also closes the descriptor, so no descriptor leaks on either path.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
    {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

void CloseFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

uint64_t ReadFile(int fd, void* buffer, uint64_t count)
{
    uint64_t total = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (total < count)
    {
        ssize_t got = ::read(fd, bytes + total, count - total);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file (0) and real errors both stop the loop. The caller sees only the shorter
        // total.
        if (got <= 0)
            break;
        total += static_cast<uint64_t>(got);
    }
    return total;
}

uint64_t WriteFile(int fd, const void* buffer, uint64_t count)
{
    uint64_t total = 0;
    auto* bytes = static_cast<const char*>(buffer);
    while (total < count)
    {
        ssize_t put = ::write(fd, bytes + total, count - total);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        total += static_cast<uint64_t>(put);
    }
    return total;
}

bool SeekFile(int fd, int64_t offset, int origin)
{
    int whence;
    switch (origin)
    {
    // Origins 0, 1 and 2 map to start, current and end. Any other value fails without moving.
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        return false;
    }
    return ::lseek(fd, offset, whence) >= 0;
}

uint64_t TellFile(int fd)
{
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    // Failure reads as position 0.
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

uint64_t GetFileSize(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

bool SetFileModifiedTime(int fd, uint64_t seconds)
{
    struct timespec times[2];
    // UTIME_OMIT leaves the access time as it is. Only the modification time changes, to whole
    // seconds.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    return ::futimens(fd, times) == 0;
}

bool GetFileModifiedTime(int fd, uint64_t& seconds)
{
    struct stat info;
    // Times before 1970 count as failure because the result is unsigned.
    if (::fstat(fd, &info) != 0 || info.st_mtim.tv_sec < 0)
        return false;
    seconds = static_cast<uint64_t>(info.st_mtim.tv_sec);
    return true;
}

EPathKind GetPathKind(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return EPathKind::Missing;
    return S_ISDIR(info.st_mode) ? EPathKind::Directory : EPathKind::File;
}

bool ListDirectory(const std::string& path,
                   const std::function<bool(const std::string& name, bool isDirectory)>& callback)
{
    DIR* directory = ::opendir(path.c_str());
    // A directory that cannot be opened counts as fully listed with no entries. False means only
    // that the callback stopped the walk.
    if (!directory)
        return true;
    bool completed = true;
    while (struct dirent* entry = ::readdir(directory))
    {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDirectory;
        // Some filesystems report DT_UNKNOWN, and links carry no target type. stat follows the
        // link, so a link to a directory is listed as a directory.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            isDirectory = GetPathKind(path + "/" + name) == EPathKind::Directory;
        else
            isDirectory = entry->d_type == DT_DIR;
        if (!callback(name, isDirectory))
        {
            completed = false;
            break;
        }
    }
    ::closedir(directory);
    return completed;
}

int MakeDirectory(const std::string& path)
{
    // An existing entry counts as success even when it is a file. Otherwise the errno value is
    // returned.
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

bool MakeDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    // Each prefix before a slash is created in turn. The search starts at index 1, so a leading
    // "/" never yields an empty prefix. Example: "a/b/c" creates "a", then "a/b", then "a/b/c".
    // Errors are ignored, and the final check decides the result.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        MakeDirectory(path.substr(0, slash));
    MakeDirectory(path);
    return GetPathKind(path) == EPathKind::Directory;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

std::string GetCurrentDirectory()
{
    char buffer[4096];
    // A path longer than the buffer also gives an empty string.
    if (!::getcwd(buffer, sizeof(buffer)))
        return {};
    return buffer;
}

std::string GetErrorText(int error)
{
    return std::strerror(error);
}

} // namespace Platform
