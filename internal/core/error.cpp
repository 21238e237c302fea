#include "internal/core/error.hpp"

namespace hw {

bool Error::Is(const ErrorCode& c) const { return Find(c) != nullptr; }

const Error* Error::Find(const ErrorCode& c) const {
    for (const Error* e = this; e != nullptr; e = e->cause.get()) {
        if (e->code == &c) return e;
    }
    return nullptr;
}

Error Error::Wrapping(std::string message, Error cause) {
    Error e(std::move(message));
    e.cause = std::make_shared<const Error>(std::move(cause));
    return e;
}

}  // namespace hw
