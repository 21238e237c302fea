#include "fork/qorvid/qorvid.hpp"

#include "internal/core/panic.hpp"

namespace qorvid {

CallResult SyscallN(std::uintptr_t fn, std::initializer_list<std::uintptr_t> args) {
    if (fn == 0) hw::panicf("qorvid: fn is nil");
    if (args.size() > static_cast<size_t>(MaxArgs)) hw::panicf("qorvid: too many arguments to SyscallN");
    std::uintptr_t a[MaxArgs] = {};
    size_t i = 0;
    for (std::uintptr_t w : args) a[i++] = w;
    // Both x86-64 conventions let a caller pass more integer words than the
    // callee reads: the caller owns the stack area, so this one shape serves
    // every function of up to fifteen word arguments.
    using Fn15 = std::uintptr_t (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                                    std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                                    std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);
    auto f = reinterpret_cast<Fn15>(fn);
    CallResult r;
    r.R1 = f(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14]);
    r.Err = lastSystemError();
    return r;
}

}  // namespace qorvid
