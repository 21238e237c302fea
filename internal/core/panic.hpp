#pragma once

// The invariant stop: panicf("gameplay: ...") records the message and a
// stack trace through the installed panic handler, then aborts.

#include <string>
#include <string_view>

#include "internal/core/format.hpp"

namespace hw {

// Receives the message of a fatal failure and the stack trace of the thread
// that failed. The desktop entry installs one that writes the crash log.
using PanicHandler = void (*)(std::string_view message, std::string_view stack);

// Installs h (nullptr restores the default, which logs "FATAL PANIC: ...").
void SetPanicHandler(PanicHandler h);

// The stack trace of the calling thread, one frame per line.
std::string StackTrace();

// The stacks of every thread of the process, each under a line naming the
// thread, cut at cap bytes. For a report made just before the program
// stops: the other threads are interrupted to read their stacks.
std::string AllThreadStacks(size_t cap);

[[noreturn]] void Panic(std::string_view message);

template <class... A>
[[noreturn]] void panicf(std::string_view format, const A&... args) {
    Panic(Sprintf(format, args...));
}

// Routes uncaught exceptions and fatal signals through the panic handler.
void InstallFatalHandlers();

}  // namespace hw
