#pragma once
// Maps a request path onto a regular file below the document root. The path is
// percent-decoded first; then "..", NUL, backslashes and over-long paths are
// refused, and the file's canonical path (symbolic links followed) must still lie
// below the canonical root, so no request reaches a file outside it.

#include <cstddef>
#include <filesystem>
#include <string_view>

// The longest decoded request path served.
constexpr size_t MAX_DOCUMENT_PATH = 1024;

enum class EDocumentPath
{
    Found,      // a regular file below the root
    BadRequest, // malformed or refused path
    NotFound,   // missing, a directory, not readable as a file, or outside the root
};

struct SDocumentPath
{
    EDocumentPath result;
    std::filesystem::path file; // the canonical file when found
};

// "htdocs" below the working directory, where the resource manager publishes the
// files clients download.
std::filesystem::path GetWorkingDocumentRoot();

// The target is the request's path without its query ("/a/b.txt").
SDocumentPath ResolveDocumentPath(const std::filesystem::path& root, std::string_view target);
