/*
 * Turns raw Windows result numbers into hw::Error values that carry a text, a pointer to a kind
 * object and the number itself. Each kind is a function-local static, so its one address serves as
 * its identity, and Matches compares that address and not the name. The text functions name the
 * known numbers; others get a generic text that holds the number.
 */
#include "fork/tamsel/winerr_win32.hpp"

#include "internal/core/format.hpp"

namespace tamsel::win {

const hw::ErrorCode& MMResultCode() {
    static const hw::ErrorCode c{"MMRESULT"};
    return c;
}
const hw::ErrorCode& SystemErrCode() {
    static const hw::ErrorCode c{"system error"};
    return c;
}
const hw::ErrorCode& AudclntCode() {
    static const hw::ErrorCode c{"AUDCLNT_ERR"};
    return c;
}
const hw::ErrorCode& Win32ErrCode() {
    static const hw::ErrorCode c{"WIN32_ERR"};
    return c;
}

std::string MMResultText(uint32_t r) {
    switch (r) {
    case 0: return "MMSYSERR_NOERROR";
    case 1: return "MMSYSERR_ERROR";
    case 2: return "MMSYSERR_BADDEVICEID";
    case 4: return "MMSYSERR_ALLOCATED";
    case 5: return "MMSYSERR_INVALIDHANDLE";
    case 6: return "MMSYSERR_NODRIVER";
    case 7: return "MMSYSERR_NOMEM";
    case 32: return "WAVERR_BADFORMAT";
    case 33: return "WAVERR_STILLPLAYING";
    case 34: return "WAVERR_UNPREPARED";
    case 35: return "WAVERR_SYNC";
    }
    return hw::Sprintf("MMRESULT (%d)", r);
}

std::string AudclntText(uint32_t hr) {
    if (hr == 0x88890004u) return "AUDCLNT_E_DEVICE_INVALIDATED";
    if (hr == 0x88890026u) return "AUDCLNT_E_RESOURCES_INVALIDATED";
    return hw::Sprintf("AUDCLNT_ERR(%d)", hr);
}

std::string Win32ErrText(uint32_t hr) {
    if (hr == 0x80070490u) return "E_NOTFOUND";
    return hw::Sprintf("HRESULT(%d)", hr);
}

hw::Error MMResult(uint32_t r) { return hw::Error(MMResultText(r), &MMResultCode(), r); }
hw::Error SystemError(uint32_t e) { return hw::Error(hw::Sprintf("system error %d", e), &SystemErrCode(), e); }
hw::Error Audclnt(uint32_t hr) { return hw::Error(AudclntText(hr), &AudclntCode(), hr); }
hw::Error Win32Err(uint32_t hr) { return hw::Error(Win32ErrText(hr), &Win32ErrCode(), hr); }

// Code and value must agree on the same link of the chain. For an error that wraps MMResult(6),
// the walk passes the outer link and finds MMResultCode with 6 on its cause.
bool Matches(const hw::Error& e, const hw::ErrorCode& code, long long value) {
    for (const hw::Error* p = &e; p != nullptr; p = p->Cause()) {
        if (p->Code() == &code && p->Value() == value) return true;
    }
    return false;
}

}  // namespace tamsel::win
