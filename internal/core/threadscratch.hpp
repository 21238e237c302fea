#pragma once

// Strings of a thread's own that keep their storage from call to call, for
// functions that hand back a view of text they build (no allocation once
// warm). A `thread_local std::string` does this on Linux, but the Windows
// toolchain frees a thread's thread-local storage before it runs that
// storage's destructors, so every such string freed a pointer read from
// freed memory when its thread ended. These strings live behind a thread key
// whose clean-up is handed the string itself.

#include <string>

namespace hw {

class ThreadScratchKey {
public:
    ThreadScratchKey();
    ThreadScratchKey(const ThreadScratchKey&) = delete;
    ThreadScratchKey& operator=(const ThreadScratchKey&) = delete;
    // The calling thread's string, made empty on its first use; freed when the thread ends.
    std::string& get() const;

private:
    unsigned key_;
};

// One string per thread for each Tag (a type of the caller's own).
template <class Tag>
std::string& ThreadScratch() {
    static const ThreadScratchKey key;
    return key.get();
}

}  // namespace hw
