#pragma once
// One HTTP connection, served as a coroutine on the server's context: requests are
// read with a header size limit and no body, each answered in turn, until the
// client or the answer ends the connection or it stays idle too long.

#include "ConnectionLimits.h"

// Asio 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <filesystem>
#include <memory>

boost::asio::awaitable<void> ServeHttpConnection(boost::asio::ip::tcp::socket socket,
                                                 std::unique_ptr<CConnectionSlot> pSlot,
                                                 std::filesystem::path documentRoot);
