#pragma once

// The development server: the Model Context Protocol over streamable HTTP
// on 127.0.0.1, with the tool catalogue, for one shared bridge.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "internal/devserver/mcp/bridge.hpp"

namespace hw::devmcp {

// The protocol side of the server, apart from HTTP: one JSON-RPC message in,
// one reply out.
class Endpoint {
public:
    struct Reply {
        unsigned Status = 200;
        std::string Body;       // empty with status 202 (a notification)
        std::string SessionID;  // set on the answer to initialize
    };
    explicit Endpoint(Bridge& bridge) : bridge(bridge) {}
    Reply Post(const Context& ctx, std::string_view body, std::string_view sessionID);
    // Forgets a session; false when it was not known.
    bool EndSession(std::string_view sessionID);

private:
    bool knownSession(std::string_view id);
    std::string newSession();

    Bridge& bridge;
    std::mutex mu;
    std::deque<std::string> sessions;  // oldest first, bounded
};

// Bounds of the HTTP side.
struct Limits {
    // The time a request's header has to arrive: from the connection's
    // start, or from the first byte of a later request on it.
    std::chrono::milliseconds HeaderWait = std::chrono::seconds(10);
    size_t HeaderBytes = 16 * 1024;
    size_t BodyBytes = 1024 * 1024;
    int Connections = 64;
    int CallsInFlight = 16;
};

class Server {
public:
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    // The bound port (the real one when 0 was asked for).
    uint16_t Port() const;
    // Connections open now, counted as the cap counts them.
    int Connections() const;
    // Stops accepting, cancels calls in flight and joins every thread.
    void Close();

    struct impl;

private:
    friend Result<std::unique_ptr<Server>> ServeLoopback(uint16_t port, Bridge& bridge, Limits limits);
    explicit Server(std::unique_ptr<impl> p);
    std::unique_ptr<impl> p;
};

// Builds the server, opens "127.0.0.1:PORT" and serves it on background
// threads; returns once the socket is open. The address must be 127.0.0.1
// with a decimal port 1-65535.
Result<std::unique_ptr<Server>> Serve(std::string_view address, Bridge& bridge);
// The same on 127.0.0.1 and a port number; 0 picks a free port.
Result<std::unique_ptr<Server>> ServeLoopback(uint16_t port, Bridge& bridge, Limits limits = {});

// The port text of the environment (HALCYONWARDE_MCP, then agent mode);
// empty when no server is wanted.
std::string DevServerPortText(std::string_view mcpEnv, std::string_view agentEnv);

}  // namespace hw::devmcp
