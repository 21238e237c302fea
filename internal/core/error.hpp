#pragma once

// The error value with a code and a wrapped cause that every package's Result carries.

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace hw {

// An identity that errors can carry and callers can test for through a chain
// of wrapped causes, like a sentinel error value. Compared by address.
struct ErrorCode {
    std::string_view Name;
};

// A failure: its full message, an optional code, an optional integer value
// (for example a window-system error number) and the cause it wraps.
class Error {
public:
    Error() = default;
    explicit Error(std::string message, const ErrorCode* code = nullptr, long long value = 0)
        : text(std::move(message)), code(code), value(value) {}
    // A sentinel error whose message is the code's name.
    Error(const ErrorCode& c) : text(c.Name), code(&c) {}  // NOLINT: implicit on purpose

    const std::string& Message() const { return text; }
    const ErrorCode* Code() const { return code; }
    long long Value() const { return value; }
    const Error* Cause() const { return cause.get(); }

    // True when this error or any error it wraps carries the code.
    bool Is(const ErrorCode& c) const;
    // The first error in the chain that carries the code, or nullptr.
    const Error* Find(const ErrorCode& c) const;

    // A new error with the given message that wraps cause.
    static Error Wrapping(std::string message, Error cause);

private:
    std::string text;
    const ErrorCode* code = nullptr;
    long long value = 0;
    std::shared_ptr<const Error> cause;
};

template <class T>
using Result = std::expected<T, Error>;

// The value of a Result<void> that succeeded.
inline Result<void> Ok() { return {}; }

inline std::unexpected<Error> Fail(Error e) { return std::unexpected<Error>(std::move(e)); }

}  // namespace hw
