#pragma once
// File and directory access. This layer is the only code that calls the operating
// system; everything above works on logical paths through the engine's file system.

#include <cstdint>
#include <functional>
#include <string>

namespace Platform
{

// Open mode of OpenFile.
enum class EFileMode
{
    Read,         // existing file, read only
    ReadWrite,    // existing file, read and write
    CreateAlways, // create or truncate, read and write
};

// Returns a file descriptor, or -1 when the file cannot be opened (errno is kept).
int OpenFile(const std::string& path, EFileMode mode);
void CloseFile(int fd);

// Byte counts transferred; 0 on failure or end of file. Retries interrupted calls.
uint64_t ReadFile(int fd, void* buffer, uint64_t count);
uint64_t WriteFile(int fd, const void* buffer, uint64_t count);

// origin: 0 from the start, 1 from the current position, 2 from the end.
bool SeekFile(int fd, int64_t offset, int origin);
// Current position, 0 if it cannot be read.
uint64_t TellFile(int fd);
// Size in bytes, 0 on failure.
uint64_t GetFileSize(int fd);

// Last-write time in whole seconds since 1970-01-01 UTC.
bool SetFileModifiedTime(int fd, uint64_t seconds);
bool GetFileModifiedTime(int fd, uint64_t& seconds);

enum class EPathKind
{
    Missing,
    File,
    Directory,
};
EPathKind GetPathKind(const std::string& path);

// Lists one directory, skipping "." and "..". The callback returns false to stop.
// A directory that cannot be listed lists as empty and returns true; false means
// the callback stopped the listing.
bool ListDirectory(const std::string& path,
                   const std::function<bool(const std::string& name, bool isDirectory)>& callback);

// Creates one directory. Returns 0 on success or when it already exists, else errno.
int MakeDirectory(const std::string& path);
// Creates a directory and every missing parent (like mkdir -p); true if it exists afterwards.
bool MakeDirectories(const std::string& path);

// Gives the file the new name, replacing a file of that name in one step: whoever
// opens the name finds the old file or the new one, never neither. False on failure
// (errno is kept).
bool RenameFile(const std::string& from, const std::string& to);
// Removes the name of a file; whoever has it open reads on. False on failure (errno
// is kept).
bool RemoveFile(const std::string& path);

// The process's working directory, or an empty string when it cannot be read.
std::string GetCurrentDirectory();

// Text of an errno value, as strerror gives it.
std::string GetErrorText(int error);

} // namespace Platform
