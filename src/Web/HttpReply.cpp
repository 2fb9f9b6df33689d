/*
 * Builds the reply to one request without touching the socket. BuildHttpReply chooses between the
 * method error, the signature and a file resolved below the document root. ServeFile opens that
 * file with a stable version, answers conditional requests with 304, and turns a Range header into
 * a 206 or 416 head. The reply keeps the open stream plus an offset and a length, so the caller
 * streams the bytes itself; for HEAD the body and length are dropped afterwards, while every
 * header stays.
 */
#include "HttpReply.h"

#include "ByteRange.h"
#include "ContentTypes.h"
#include "DocumentRoot.h"
#include "HttpDates.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace
{

constexpr std::string_view SIGNATURE_PATH = "/sig";
constexpr std::string_view SIGNATURE = "TRMP";
// Tries to open a file that is being replaced while it is opened.
constexpr int OPEN_ATTEMPTS = 3;

// Beast 1.74's iequals reads past its arguments' ends.
bool EqualsIgnoringCase(std::string_view left, std::string_view right)
{
    // The four-iterator std::equal also compares lengths, so "/sig" never matches a longer path.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// The file's version: its modification time and size, each in hexadecimal.
struct SFileVersion
{
    uint64_t size;
    SysSeconds modified;
    std::string etag;
};

std::optional<SFileVersion> ReadFileVersion(const std::filesystem::path& file)
{
    std::error_code error;
    uint64_t size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    std::filesystem::file_time_type time = std::filesystem::last_write_time(file, error);
    if (error)
        return std::nullopt;
    auto modified = std::chrono::file_clock::to_sys(time);
    // The tag prints the full-precision modification time, not the second-rounded one, so two
    // writes within one second still give different tags; the size follows a dash.
    char etag[48];
    std::snprintf(etag, sizeof(etag), "\"%llx-%llx\"",
                  static_cast<unsigned long long>(modified.time_since_epoch().count()),
                  static_cast<unsigned long long>(size));
    // Last-Modified uses whole seconds because HTTP dates carry no finer unit, and
    // If-Modified-Since is compared against that same floor.
    return SFileVersion{size, std::chrono::floor<std::chrono::seconds>(modified), etag};
}

// Whether an If-None-Match list names the tag ("*" names every tag; weak tags
// compare by their value).
bool MatchesEntityTag(std::string_view list, std::string_view etag)
{
    while (!list.empty())
    {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        // Dropping W/ gives weak comparison: W/"x" matches the tag "x".
        if (item.starts_with("W/"))
            item.remove_prefix(2);
        if (item == "*" || item == etag)
            return true;
    }
    return false;
}

bool IsNotModified(const HttpRequest& request, const SFileVersion& version)
{
    // If-None-Match, when present, decides alone; If-Modified-Since is then not consulted.
    auto noneMatch = request.find(http::field::if_none_match);
    if (noneMatch != request.end())
        return MatchesEntityTag(noneMatch->value(), version.etag);
    auto modifiedSince = request.find(http::field::if_modified_since);
    if (modifiedSince == request.end())
        return false;
    std::optional<SysSeconds> since = ParseHttpDate(modifiedSince->value());
    // A date that does not parse yields false, so the full file is sent; a file modified at or
    // before the client's date counts as not modified.
    return since && version.modified <= *since;
}

void SetTextBody(SHttpReply& reply, http::status status, std::string_view text)
{
    reply.head.result(status);
    reply.head.set(http::field::content_type, "text/plain");
    reply.head.content_length(text.size());
    reply.body = text;
}

// Opens the file and reads its version, both of one file although the resource
// manager may rename a new file over it at any moment: the version must read the
// same before and after the file is opened. Nullopt (and no open file) when the file
// is missing or keeps changing.
std::optional<SFileVersion> OpenVersionedFile(std::ifstream& stream, const std::filesystem::path& file)
{
    // Example: a rename between the two version reads changes the tag, so the stream is closed and
    // the next attempt opens the new file; after three changes in a row it gives up.
    for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt)
    {
        std::optional<SFileVersion> before = ReadFileVersion(file);
        if (!before)
            return std::nullopt;
        stream.open(file, std::ios::binary);
        if (!stream)
            return std::nullopt;
        std::optional<SFileVersion> after = ReadFileVersion(file);
        // An after-read that fails, because the name vanished just after opening, also closes and
        // retries, and the next before-read then returns nullopt.
        if (after && after->etag == before->etag)
            return before;
        stream.close();
    }
    return std::nullopt;
}

void ServeFile(SHttpReply& reply, const HttpRequest& request, const std::filesystem::path& file)
{
    std::optional<SFileVersion> version = OpenVersionedFile(reply.file, file);
    if (!version)
        return SetTextBody(reply, http::status::not_found, "Not Found");

    reply.head.set(http::field::etag, version->etag);
    reply.head.set(http::field::last_modified, FormatHttpDate(version->modified));
    // The 304 keeps the ETag and Last-Modified just set, and carries no body and no
    // Content-Length.
    if (IsNotModified(request, *version))
    {
        reply.head.result(http::status::not_modified);
        return;
    }
    reply.head.set(http::field::content_type, ContentTypeFor(file));
    reply.head.set(http::field::accept_ranges, "bytes");

    SByteRange range{SByteRange::Whole};
    auto rangeField = request.find(http::field::range);
    auto ifRange = request.find(http::field::if_range);
    // A Range is honoured only without If-Range or when If-Range equals the current tag exactly; a
    // date in If-Range never matches, so the whole file is sent.
    if (rangeField != request.end() && (ifRange == request.end() || ifRange->value() == version->etag))
        range = ParseByteRange(rangeField->value(), version->size);

    if (range.kind == SByteRange::Unsatisfiable)
    {
        // A 416 names the full size with "*" in place of a range.
        reply.head.set(http::field::content_range, "bytes */" + std::to_string(version->size));
        return SetTextBody(reply, http::status::range_not_satisfiable, "");
    }
    // A whole-file answer becomes a range from 0 over the full size, so the fields below are
    // filled the same way in both cases.
    if (range.kind == SByteRange::Whole)
        range = {SByteRange::Partial, 0, version->size};
    else
    {
        reply.head.result(http::status::partial_content);
        // Content-Range is inclusive: first 100 and length 50 give "bytes 100-149/size".
        reply.head.set(http::field::content_range, "bytes " + std::to_string(range.first) + "-" +
                                                       std::to_string(range.first + range.length - 1) + "/" +
                                                       std::to_string(version->size));
    }
    reply.head.content_length(range.length);
    reply.fileOffset = range.first;
    reply.fileLength = range.length;
}

} // namespace

SHttpReply BuildHttpReply(const HttpRequest& request, const std::filesystem::path& documentRoot)
{
    SHttpReply reply;
    reply.head.version(request.version());
    reply.head.result(http::status::ok);
    reply.head.keep_alive(request.keep_alive());
    // Published files change under their names: a client asks again before reusing
    // an answer, cheaply with the ETag it has.
    reply.head.set(http::field::cache_control, "no-cache");

    std::string_view target = request.target();
    // The query and fragment are cut off before the path is compared or resolved: "/a.txt?v=2"
    // serves "/a.txt".
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (request.method() != http::verb::get && request.method() != http::verb::head)
    {
        reply.head.set(http::field::allow, "GET, HEAD");
        SetTextBody(reply, http::status::method_not_allowed, "Method Not Allowed");
    }
    else if (EqualsIgnoringCase(path, SIGNATURE_PATH))
    {
        reply.head.set(http::field::content_type, "text/html");
        // The signature answer closes the connection once it has been sent.
        reply.head.keep_alive(false);
        reply.head.content_length(SIGNATURE.size());
        reply.body = SIGNATURE;
    }
    else
    {
        SDocumentPath resolved = ResolveDocumentPath(documentRoot, path);
        if (resolved.result == EDocumentPath::Found)
            ServeFile(reply, request, resolved.file);
        else if (resolved.result == EDocumentPath::BadRequest)
            SetTextBody(reply, http::status::bad_request, "Bad Request");
        else
            SetTextBody(reply, http::status::not_found, "Not Found");
    }

    if (request.method() == http::verb::head)
    {
        // HEAD keeps the status and every header, Content-Length included, but sends no body
        // bytes; the open stream simply goes unused.
        reply.body.clear();
        reply.fileLength = 0;
    }
    return reply;
}
