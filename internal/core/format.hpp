#pragma once

// Printf-style formatting with the verbs the game's texts use, so that texts
// can be written as they are given: %v (default form), %d, %s, %q (quoted
// with escapes), %x/%X, %o, %b, %c, %U, %e, %f, %g, %t, %p and %w (an error's
// message; Errorf also wraps it), with the flags "+- #0", width and
// precision. Floats print %v in shortest form ("0.1", "1e+06"), durations as
// "1h2m3.5s". A verb that does not fit its argument prints as
// "%!d(string=x)", a missing argument as "%!d(MISSING)".

#include <chrono>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "internal/core/error.hpp"

namespace hw {

namespace fmtdetail {

struct Arg {
    enum Kind : std::uint8_t { Int, Uint, Float64, Float32, Bool, Str, Err, Ptr, Dur, Nil };
    Kind kind = Nil;
    long long i = 0;
    unsigned long long u = 0;
    double f = 0;
    bool b = false;
    const void* p = nullptr;
    std::string_view s;
    const Error* e = nullptr;
    const char* typeName = "";
};

void FormatTo(std::string& out, std::string_view format, std::span<const Arg> args);

template <class T>
concept HasString = requires(const T& t) {
    { t.String() } -> std::convertible_to<std::string>;
};

template <class T>
Arg MakeArg(const T& v, std::string& owned) {
    Arg a;
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = Arg::Bool, a.b = v, a.typeName = "bool";
    } else if constexpr (std::is_same_v<D, Error>) {
        a.kind = Arg::Err, a.e = &v, a.s = v.Message(), a.typeName = "error";
    } else if constexpr (HasString<D>) {
        owned = v.String();
        a.kind = Arg::Str, a.s = owned, a.typeName = "string";
    } else if constexpr (std::is_enum_v<D>) {
        a.kind = Arg::Int, a.i = static_cast<long long>(v), a.typeName = "int";
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = Arg::Int, a.i = v, a.typeName = sizeof(D) == 8 ? "int64" : "int";
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = Arg::Uint, a.u = v, a.typeName = sizeof(D) == 8 ? "uint64" : "uint";
    } else if constexpr (std::is_same_v<D, float>) {
        a.kind = Arg::Float32, a.f = v, a.typeName = "float32";
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = Arg::Float64, a.f = static_cast<double>(v), a.typeName = "float64";
    } else if constexpr (std::is_same_v<D, std::filesystem::path>) {
        owned = v.string();
        a.kind = Arg::Str, a.s = owned, a.typeName = "string";
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        if constexpr (std::is_pointer_v<D>) {
            a.s = v != nullptr ? std::string_view(v) : std::string_view();
        } else {
            a.s = std::string_view(v);
        }
        a.kind = Arg::Str, a.typeName = "string";
    } else if constexpr (requires { std::chrono::duration_cast<std::chrono::nanoseconds>(v); }) {
        a.kind = Arg::Dur, a.i = std::chrono::duration_cast<std::chrono::nanoseconds>(v).count(),
        a.typeName = "time.Duration";
    } else if constexpr (std::is_null_pointer_v<D>) {
        a.kind = Arg::Nil, a.typeName = "nil";
    } else if constexpr (std::is_pointer_v<D>) {
        a.kind = Arg::Ptr, a.p = static_cast<const void*>(v), a.typeName = "pointer";
    } else {
        static_assert(sizeof(D) == 0, "hw::Sprintf: unsupported argument type");
    }
    return a;
}

}  // namespace fmtdetail

template <class... A>
void AppendSprintf(std::string& out, std::string_view format, const A&... args) {
    std::string owned[sizeof...(A) + 1];
    [[maybe_unused]] size_t k = 0;
    const fmtdetail::Arg list[] = {fmtdetail::MakeArg(args, owned[k++])..., fmtdetail::Arg{}};
    fmtdetail::FormatTo(out, format, std::span<const fmtdetail::Arg>(list, sizeof...(A)));
}

template <class... A>
std::string Sprintf(std::string_view format, const A&... args) {
    std::string out;
    AppendSprintf(out, format, args...);
    return out;
}

namespace fmtdetail {
template <class A>
const Error* firstError(const A& a) {
    if constexpr (std::is_same_v<std::remove_cvref_t<A>, Error>) return &a;
    return nullptr;
}
}  // namespace fmtdetail

// An error whose message is the formatted text; when the text uses %w, the
// first error argument becomes its wrapped cause, and when it uses %w twice
// the second error argument its second cause.
template <class... A>
Error Errorf(std::string_view format, const A&... args) {
    std::string msg = Sprintf(format, args...);
    const size_t w = format.find("%w");
    if (w != std::string_view::npos) {
        const Error* cause = nullptr;
        const Error* other = nullptr;
        [[maybe_unused]] auto take = [&](const Error* e) {
            if (e == nullptr) return;
            if (cause == nullptr)
                cause = e;
            else if (other == nullptr)
                other = e;
        };
        (take(fmtdetail::firstError(args)), ...);
        const bool twice = format.find("%w", w + 2) != std::string_view::npos;
        if (cause != nullptr && twice && other != nullptr) return Error::Joining(std::move(msg), *cause, *other);
        if (cause != nullptr) return Error::Wrapping(std::move(msg), *cause);
    }
    return Error(std::move(msg));
}

// "<formatted context>: <cause message>", wrapping cause.
template <class... A>
Error Wrap(const Error& cause, std::string_view format, const A&... args) {
    return Error::Wrapping(Sprintf(format, args...) + ": " + cause.Message(), cause);
}

// A span of time as 1h2m3.5s, 73.412ms, 912.5µs, 800ns or 0s.
std::string FormatDuration(std::chrono::nanoseconds d);
// The same text appended to buf at len without allocating; answers the new
// length, clipped to cap.
size_t AppendDuration(char* buf, size_t len, size_t cap, std::int64_t ns);

// A text in double quotes with escapes, as %q prints it.
std::string Quote(std::string_view s);

// The shortest text that reads back as the same double, in %v form.
std::string FormatFloat(double v);

}  // namespace hw
