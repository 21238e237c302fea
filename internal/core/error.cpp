/*
 * Builds error chains from shared, constant copies of the causes and finds codes in them by
 * address, so copying an Error shares its causes instead of cloning them.
 */
#include "internal/core/error.hpp"

namespace hw {

bool Error::Is(const ErrorCode& c) const { return Find(c) != nullptr; }

const Error* Error::Find(const ErrorCode& c) const {
    return FindIf([&c](const Error& e) { return e.code == &c; });
}

Error Error::Wrapping(std::string message, Error cause) {
    Error e(std::move(message));
    e.cause = std::make_shared<const Error>(std::move(cause));
    return e;
}

Error Error::Joining(std::string message, Error first, Error other) {
    Error e = Wrapping(std::move(message), std::move(first));
    e.second = std::make_shared<const Error>(std::move(other));
    return e;
}

}  // namespace hw
