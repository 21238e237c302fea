/*
 * Keeps one heap string per thread behind a pthread key: created on the thread's first get, handed
 * back with its old contents afterwards, and deleted by the key's clean-up when the thread ends.
 */
#include "internal/core/threadscratch.hpp"

#include <pthread.h>

#include <type_traits>

#include "internal/core/panic.hpp"

namespace hw {

// key_ stores the key as an unsigned, so a wider or non-integral key type would not survive the
// casts.
static_assert(std::is_integral_v<pthread_key_t> && sizeof(pthread_key_t) <= sizeof(unsigned));

ThreadScratchKey::ThreadScratchKey() : key_(0) {
    pthread_key_t k{};
    if (pthread_key_create(&k, [](void* p) { delete static_cast<std::string*>(p); }) != 0) {
        Panic("no thread key is left for a scratch string");
    }
    key_ = static_cast<unsigned>(k);
}

std::string& ThreadScratchKey::get() const {
    const auto k = static_cast<pthread_key_t>(key_);
    auto* s = static_cast<std::string*>(pthread_getspecific(k));
    if (s == nullptr) {
        s = new std::string;
        if (pthread_setspecific(k, s) != 0) Panic("no room for a thread's scratch string");
    }
    return *s;
}

}  // namespace hw
