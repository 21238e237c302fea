/*
 * Turns an error code into readable text by trying several sources in turn. Codes outside the
 * system category keep their own message. For the rest the system's message table is asked first,
 * then a built-in list of Winsock texts, and the code's own message is the last resort. Both
 * helpers return an empty result to say they have no text, which is what moves the search on.
 */
#include <windows.h>

#include <string_view>

#include "internal/core/syserror.hpp"

namespace hw {
namespace {

// Windows' own texts for the Winsock codes a socket reports most.
std::string_view winsockText(int code) {
    // The views point at string literals, so they stay valid after the return. The texts carry no
    // closing full stop, to match what systemMessage leaves after trimming.
    switch (code) {
        case 10004: return "A blocking operation was interrupted by a call to WSACancelBlockingCall";
        case 10009: return "The file handle supplied is not valid";
        case 10013: return "An attempt was made to access a socket in a way forbidden by its access permissions";
        case 10014: return "The system detected an invalid pointer address in attempting to use a pointer argument in a call";
        case 10022: return "An invalid argument was supplied";
        case 10024: return "Too many open sockets";
        case 10035: return "A non-blocking socket operation could not be completed immediately";
        case 10036: return "A blocking operation is currently executing";
        case 10037: return "An operation was attempted on a non-blocking socket that already had an operation in progress";
        case 10038: return "An operation was attempted on something that is not a socket";
        case 10039: return "A required address was omitted from an operation on a socket";
        case 10040:
            return "A message sent on a datagram socket was larger than the internal message buffer or some other "
                   "network limit, or the buffer used to receive a datagram into was smaller than the datagram itself";
        case 10047: return "An address incompatible with the requested protocol was used";
        case 10048: return "Only one usage of each socket address (protocol/network address/port) is normally permitted";
        case 10049: return "The requested address is not valid in its context";
        case 10050: return "A socket operation encountered a dead network";
        case 10051: return "A socket operation was attempted to an unreachable network";
        case 10052:
            return "The connection has been broken due to keep-alive activity detecting a failure while the operation "
                   "was in progress";
        case 10053: return "An established connection was aborted by the software in your host machine";
        case 10054: return "An existing connection was forcibly closed by the remote host";
        case 10055:
            return "An operation on a socket could not be performed because the system lacked sufficient buffer space "
                   "or because a queue was full";
        case 10056: return "A connect request was made on an already connected socket";
        case 10057:
            return "A request to send or receive data was disallowed because the socket is not connected and (when "
                   "sending on a datagram socket using a sendto call) no address was supplied";
        case 10058:
            return "A request to send or receive data was disallowed because the socket had already been shut down in "
                   "that direction with a previous shutdown call";
        case 10060:
            return "A connection attempt failed because the connected party did not properly respond after a period of "
                   "time, or established connection failed because connected host has failed to respond";
        case 10061: return "No connection could be made because the target machine actively refused it";
        case 10064: return "A socket operation failed because the destination host was down";
        case 10065: return "A socket operation was attempted to an unreachable host";
        case 11001: return "No such host is known";
        // An empty view sends ErrorText on to the code's own message.
        default: return {};
    }
}

// The system's message for a Win32 or Winsock code in the first language it
// has one in, without its closing line break and full stop.
std::string systemMessage(int code) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // the pointer, so the argument is the address of text cast to the buffer type.
    // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 as they stand, since no
    // arguments are passed to fill them.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // On failure there is no buffer to release, so returning before LocalFree leaks nothing.
    if (n == 0 || text == nullptr) return {};
    // The first call only measures the UTF-8 length and the second fills the string. Passing n,
    // which leaves out the terminating null, keeps a null byte from ending up inside the result.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), bytes, nullptr, nullptr);
    // The system's buffer must be released with LocalFree, and only after the conversion has read
    // it.
    LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    // Comes after the line break is gone, since the stop is not the last character until then:
    // "Access is denied.\r\n" becomes "Access is denied." and then "Access is denied". One stop at
    // most is removed.
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

}  // namespace

std::string ErrorText(const boost::system::error_code& ec) {
    // A number means a Win32 or Winsock error only in the system category; looking up another
    // category's value, such as Boost.Asio's end of file, would give the text of an unrelated
    // error.
    if (ec.category() != boost::system::system_category()) return ec.message();
    if (std::string m = systemMessage(ec.value()); !m.empty()) return m;
    // For 10048 on a system whose table lacks it, the step above yields nothing and this one gives
    // "Only one usage of each socket address...".
    if (std::string_view w = winsockText(ec.value()); !w.empty()) return std::string(w);
    return ec.message();
}

}  // namespace hw
