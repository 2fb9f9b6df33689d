#pragma once
// HTTP connections served as coroutines on a server's context: requests are read
// with a header size limit and no body, each answered in turn from the document
// root, until the client or the answer ends the connection or it stays idle too
// long. The pieces are shared with the WebSocket listener, whose port answers
// plain HTTP requests the same way.

#include "ConnectionLimits.h"
#include "HttpReply.h"

// Asio 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <filesystem>
#include <memory>

using HttpRequestParser = http::request_parser<http::empty_body>;

// The largest request header accepted; also the size of a connection's read buffer.
constexpr uint32_t HTTP_HEADER_LIMIT = 8 * 1024;

// Reads the next request's header within the read timeout; false when the
// connection ended, timed out or sent something that is not an acceptable request.
boost::asio::awaitable<bool> ReadHttpRequest(boost::beast::tcp_stream& stream, boost::beast::flat_buffer& buffer,
                                             HttpRequestParser& parser);
// Answers the request from the document root; false when the connection must end.
boost::asio::awaitable<bool> AnswerHttpRequest(boost::beast::tcp_stream& stream, const HttpRequest& request,
                                               const std::filesystem::path& documentRoot);
// Ends the connection after what has been sent.
void CloseHttpConnection(boost::beast::tcp_stream& stream);

boost::asio::awaitable<void> ServeHttpConnection(boost::asio::ip::tcp::socket socket,
                                                 std::unique_ptr<CConnectionSlot> pSlot,
                                                 std::filesystem::path documentRoot);
