#pragma once
// The listening side shared by the HTTP file server and the WebSocket listener:
// opening the acceptor and accepting connections within the connection limits.

#include "ConnectionLimits.h"

// Asio 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <memory>

// Opens, binds and listens; the error says why not.
boost::system::error_code OpenListener(boost::asio::ip::tcp::acceptor& acceptor,
                                       const boost::asio::ip::tcp::endpoint& endpoint);

using ServeConnection = std::function<void(boost::asio::ip::tcp::socket, std::unique_ptr<CConnectionSlot>)>;

// Accepts connections until the acceptor closes. Each connection the limits admit
// is handed to serve with its counted slot; the others are closed at once.
boost::asio::awaitable<void> AcceptConnections(boost::asio::ip::tcp::acceptor& acceptor, CConnectionLimits& limits,
                                               ServeConnection serve);
