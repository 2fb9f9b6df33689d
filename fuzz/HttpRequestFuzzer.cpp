// Feeds arbitrary bytes to the HTTP request parser as a connection reads them (the
// server's header limit, no bodies, requests one after another while the answers
// keep the connection) and answers each request from a document root holding a
// file, a directory and links inside and out of it. An answer must send exactly the
// bytes its Content-Length promises, and file bytes only from files below the root.

#include "HttpReply.h"
#include "HttpSession.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace
{

const std::string PAGE = "<p>a page below the root</p>";
const std::string SCRIPT = "outputChatBox('a client script')";

// htdocs/ with index.html, dir/script.lua, in.html (a link to index.html) and
// out.txt (a link to secret.txt beside htdocs), in a fresh directory removed when
// the run ends.
struct SDocumentTree
{
    SDocumentTree() : base(fs::temp_directory_path() / ("vortan-fuzz-http-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(root / "dir");
        std::ofstream(root / "index.html", std::ios::binary) << PAGE;
        std::ofstream(root / "dir/script.lua", std::ios::binary) << SCRIPT;
        std::ofstream(base / "secret.txt", std::ios::binary) << "not to be served";
        fs::create_symlink("index.html", root / "in.html");
        fs::create_symlink(base / "secret.txt", root / "out.txt");
    }
    ~SDocumentTree() { fs::remove_all(base); }

    fs::path base;
    fs::path root = base / "htdocs";
};

bool IsPartOfServedFile(const std::string& bytes, uint64_t offset)
{
    for (const std::string* pFile : {&PAGE, &SCRIPT})
    {
        if (offset <= pFile->size() && pFile->compare(offset, bytes.size(), bytes) == 0)
            return true;
    }
    return false;
}

void CheckReply(SHttpReply& reply, const HttpRequest& request)
{
    auto length = reply.head.find(http::field::content_length);
    if (request.method() != http::verb::head && length != reply.head.end() &&
        std::stoull(std::string(length->value())) != reply.body.size() + reply.fileLength)
        std::abort();
    if (reply.fileLength == 0)
        return;
    std::string bytes(reply.fileLength, '\0');
    reply.file.seekg(static_cast<std::streamoff>(reply.fileOffset));
    reply.file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<uint64_t>(reply.file.gcount()) != reply.fileLength || !IsPartOfServedFile(bytes, reply.fileOffset))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    static const SDocumentTree tree;
    boost::asio::const_buffer input(pData, size);
    for (;;)
    {
        HttpRequestParser parser;
        parser.header_limit(HTTP_HEADER_LIMIT);
        boost::beast::error_code error;
        while (!error && !parser.is_done())
        {
            size_t used = parser.put(input, error);
            if (used == 0 && !error)
                return 0;
            input += used;
        }
        if (error)
            return 0;
        SHttpReply reply = BuildHttpReply(parser.get(), tree.root);
        CheckReply(reply, parser.get());
        if (!reply.head.keep_alive())
            return 0;
    }
}
