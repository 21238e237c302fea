#pragma once

// Error values of the Windows drivers: result codes carried as the error's
// value under one code per kind, so callers can match a kind and a number.

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>

#include "internal/core/error.hpp"

namespace tamsel::win {

const hw::ErrorCode& MMResultCode();   // _MMRESULT
const hw::ErrorCode& SystemErrCode();  // the thread's last system error
const hw::ErrorCode& AudclntCode();    // _AUDCLNT_ERR
const hw::ErrorCode& Win32ErrCode();   // _WIN32_ERR

hw::Error MMResult(uint32_t r);
hw::Error SystemError(uint32_t e);
hw::Error Audclnt(uint32_t hr);
hw::Error Win32Err(uint32_t hr);

// True when e or a cause carries the code with this value.
bool Matches(const hw::Error& e, const hw::ErrorCode& code, long long value);

std::string MMResultText(uint32_t r);
std::string AudclntText(uint32_t hr);
std::string Win32ErrText(uint32_t hr);

// The suspended flag of a driver with its lock and condition: Suspend and
// Resume set and clear it; the driver's task waits while it is set. The stop
// is checked under the lock, not waited on through the token: the stop
// callback such a wait registers can lose its hand-back from the stopping
// thread on this build, and the driver's end then waits for good.
class SuspendGate {
public:
    void Set(bool s) {
        {
            std::lock_guard lk(m);
            suspended = s;
        }
        cv.notify_all();
    }
    bool IsSet() {
        std::lock_guard lk(m);
        return suspended;
    }
    // Waits while set; false when stop was requested.
    bool WaitWhileSet(const std::stop_token& st) {
        std::unique_lock lk(m);
        cv.wait(lk, [&] { return !suspended || st.stop_requested(); });
        return !st.stop_requested();
    }
    // Wakes a waiting task after its stop was requested.
    void WakeForStop() {
        { std::lock_guard lk(m); }
        cv.notify_all();
    }

private:
    bool suspended = false;
    std::mutex m;
    std::condition_variable cv;
};

}  // namespace tamsel::win
