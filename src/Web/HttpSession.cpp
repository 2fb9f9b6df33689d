#include "HttpSession.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace
{

// A request's header must arrive within this time, and a connection between two
// requests stays open no longer.
constexpr std::chrono::seconds READ_TIMEOUT{15};
// Every block of an answer must be taken by the client within this time.
constexpr std::chrono::seconds WRITE_TIMEOUT{30};
constexpr size_t FILE_BLOCK_SIZE = 64 * 1024;

// Writes the buffer with the write timeout; false when the connection failed.
template <typename Buffer> asio::awaitable<bool> Write(beast::tcp_stream& stream, const Buffer& buffer)
{
    beast::error_code error;
    stream.expires_after(WRITE_TIMEOUT);
    co_await asio::async_write(stream, buffer, asio::redirect_error(asio::use_awaitable, error));
    co_return !error;
}

// Sends the reply's header, its small body and its part of the file; false when
// the connection failed or the file ended early (its Content-Length cannot be met).
asio::awaitable<bool> SendReply(beast::tcp_stream& stream, SHttpReply& reply)
{
    beast::error_code error;
    http::response_serializer<http::empty_body> serializer(reply.head);
    stream.expires_after(WRITE_TIMEOUT);
    co_await http::async_write_header(stream, serializer, asio::redirect_error(asio::use_awaitable, error));
    if (error || (!reply.body.empty() && !co_await Write(stream, asio::buffer(reply.body))))
        co_return false;
    if (reply.fileLength == 0)
        co_return true;

    std::vector<char> block(static_cast<size_t>(std::min<uint64_t>(reply.fileLength, FILE_BLOCK_SIZE)));
    reply.file.seekg(static_cast<std::streamoff>(reply.fileOffset));
    for (uint64_t remaining = reply.fileLength; remaining > 0;)
    {
        reply.file.read(block.data(), static_cast<std::streamsize>(std::min<uint64_t>(remaining, block.size())));
        size_t count = static_cast<size_t>(reply.file.gcount());
        if (count == 0 || !co_await Write(stream, asio::buffer(block.data(), count)))
            co_return false;
        remaining -= count;
    }
    co_return true;
}

} // namespace

asio::awaitable<bool> ReadHttpRequest(beast::tcp_stream& stream, beast::flat_buffer& buffer, HttpRequestParser& parser)
{
    parser.header_limit(HTTP_HEADER_LIMIT);
    beast::error_code error;
    stream.expires_after(READ_TIMEOUT);
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    co_return !error;
}

asio::awaitable<bool> AnswerHttpRequest(beast::tcp_stream& stream, const HttpRequest& request,
                                        const std::filesystem::path& documentRoot)
{
    SHttpReply reply = BuildHttpReply(request, documentRoot);
    co_return co_await SendReply(stream, reply) && reply.head.keep_alive();
}

void CloseHttpConnection(beast::tcp_stream& stream)
{
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    stream.close();
}

asio::awaitable<void> ServeHttpConnection(asio::ip::tcp::socket socket, std::unique_ptr<CConnectionSlot> pSlot,
                                          std::filesystem::path documentRoot)
{
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer(HTTP_HEADER_LIMIT);
    for (;;)
    {
        HttpRequestParser parser;
        if (!co_await ReadHttpRequest(stream, buffer, parser) ||
            !co_await AnswerHttpRequest(stream, parser.get(), documentRoot))
            break;
    }
    CloseHttpConnection(stream);
}
