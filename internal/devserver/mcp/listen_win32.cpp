#include "internal/devserver/mcp/listen.hpp"

namespace hw::devmcp {

// Windows binds past closing connections as it is; its SO_REUSEADDR would
// also let a second process take a port this one listens on, so it is not set.
void reuseListenAddress(boost::asio::ip::tcp::acceptor&, boost::system::error_code& ec) { ec.clear(); }

}  // namespace hw::devmcp
