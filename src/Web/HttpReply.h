#pragma once
// The answer to one HTTP request, decided without touching the connection: the
// signature for "/sig", a file below the document root (conditional requests and
// single byte ranges included), or an error status. Every answer must be
// revalidated before reuse: a published file keeps its name (the hash of the
// resource file's name, not of its content) when its content changes.

#include <boost/beast/http.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace http = boost::beast::http;

using HttpRequest = http::request<http::empty_body>;

struct SHttpReply
{
    // Status and header fields; Content-Length is set whenever a body follows.
    http::response<http::empty_body> head;
    // A small body (the signature, an error text); empty for HEAD.
    std::string body;
    // The file whose bytes follow the header, from fileOffset on; fileLength is 0
    // for HEAD and for answers without a file. The stream reads on from the file it
    // opened when another file is renamed over its name or the name is removed.
    std::ifstream file;
    uint64_t fileOffset = 0;
    uint64_t fileLength = 0;
};

SHttpReply BuildHttpReply(const HttpRequest& request, const std::filesystem::path& documentRoot);
