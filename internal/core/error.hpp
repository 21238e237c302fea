#pragma once

// The error value with a code and its wrapped causes that every package's Result carries.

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

    // The other cause of an error that wraps two, or nullptr.
    const Error* SecondCause() const { return second.get(); }

    // True when this error or any error it wraps carries the code.
    bool Is(const ErrorCode& c) const;
    // The first error in the chain that carries the code, or nullptr.
    const Error* Find(const ErrorCode& c) const;
    // The first error that pred accepts, or nullptr: the chain of first
    // causes in order, then the chains of the second causes along it.
    template <class P>
    const Error* FindIf(P&& pred) const {
        for (const Error* e = this; e != nullptr; e = e->cause.get())
            if (pred(*e)) return e;
        for (const Error* e = this; e != nullptr; e = e->cause.get())
            if (e->second)
                if (const Error* f = e->second->FindIf(pred)) return f;
        return nullptr;
    }

    // A new error with the given message that wraps cause.
    static Error Wrapping(std::string message, Error cause);
    // A new error with the given message that wraps two causes, each still
    // identifiable through Is and Find.
    static Error Joining(std::string message, Error first, Error other);

private:
    std::string text;
    const ErrorCode* code = nullptr;
    long long value = 0;
    std::shared_ptr<const Error> cause;
    std::shared_ptr<const Error> second;
};

template <class T>
using Result = std::expected<T, Error>;

// The value of a Result<void> that succeeded.
inline Result<void> Ok() { return {}; }

inline std::unexpected<Error> Fail(Error e) { return std::unexpected<Error>(std::move(e)); }

}  // namespace hw
