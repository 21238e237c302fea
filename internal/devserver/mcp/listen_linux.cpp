#include "internal/devserver/mcp/listen.hpp"

namespace hw::devmcp {

// Closing connections hold the port in TIME_WAIT for a minute; the option
// lets a new listener bind past them (a port another socket listens on stays
// refused).
void reuseListenAddress(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& ec) {
    acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
}

}  // namespace hw::devmcp
