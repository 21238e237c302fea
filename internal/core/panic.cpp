#include "internal/core/panic.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "internal/core/log.hpp"
#include "internal/core/panic_platform.hpp"

namespace hw {
namespace {

void defaultHandler(std::string_view message, std::string_view stack) {
    log::Print(Sprintf("FATAL PANIC: %s\n%s", message, stack));
}

std::atomic<PanicHandler> handler{&defaultHandler};
std::atomic<bool> panicking{false};

void onTerminate() {
    std::string what = "terminate called without an active exception";
    if (auto ep = std::current_exception()) {
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = Sprintf("uncaught exception: %s", e.what());
        } catch (...) {
            what = "uncaught exception of unknown type";
        }
    }
    Panic(what);
}

}  // namespace

void SetPanicHandler(PanicHandler h) { handler.store(h != nullptr ? h : &defaultHandler); }

void Panic(std::string_view message) {
    // A panic inside the handler must not recurse forever.
    if (!panicking.exchange(true)) {
        handler.load()(message, StackTrace());
    } else {
        std::fprintf(stderr, "FATAL PANIC (nested): %.*s\n", static_cast<int>(message.size()), message.data());
    }
    std::fflush(stderr);
    std::abort();
}

void InstallFatalHandlers() {
    std::set_terminate(&onTerminate);
    installFatalSignalHandlers();
}

}  // namespace hw
