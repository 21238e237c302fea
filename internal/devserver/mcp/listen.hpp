#pragma once

// The listening socket's address options, which the platforms differ on.

#include <boost/asio/ip/tcp.hpp>

namespace hw::devmcp {

// Lets the server listen again on a port whose last connections are still
// closing, as when the game restarts at once on the same port.
void reuseListenAddress(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& ec);

}  // namespace hw::devmcp
