/*
 * Opens a listening TCP socket and runs the accept loop as a coroutine. Each accepted peer is
 * counted against the connection limits by its address before the serve callback receives it,
 * together with a slot that gives the count back.
 */
#include "Listener.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace
{

// After a failed accept (out of descriptors, say) the listener waits this long.
constexpr std::chrono::milliseconds ACCEPT_RETRY_DELAY{100};

} // namespace

boost::system::error_code OpenListener(tcp::acceptor& acceptor, const tcp::endpoint& endpoint)
{
    boost::system::error_code error;
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    return error;
}

asio::awaitable<void> AcceptConnections(tcp::acceptor& acceptor, CConnectionLimits& limits, ServeConnection serve)
{
    asio::steady_timer retry(acceptor.get_executor());
    while (acceptor.is_open())
    {
        boost::system::error_code error;
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
        // operation_aborted means the acceptor was closed or cancelled, which ends the loop; any
        // other error waits and then retries.
        if (error == asio::error::operation_aborted)
            break;
        if (error)
        {
            retry.expires_after(ACCEPT_RETRY_DELAY);
            co_await retry.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        asio::ip::address address = socket.remote_endpoint(error).address();
        // A peer whose address cannot be read is dropped in the same way as one over the limit.
        if (error || !limits.TryAdd(address))
            continue; // the socket closes as it goes
        serve(std::move(socket), std::make_unique<CConnectionSlot>(limits, address));
    }
}
