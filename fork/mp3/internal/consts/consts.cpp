/*
 * Builds the end-of-stream codes on first use, each a function-local static with one address for
 * the whole program.
 */
#include "fork/mp3/internal/consts/consts.hpp"

#include "internal/core/format.hpp"

namespace mp3::consts {

const hw::ErrorCode& ErrEOF() {
    static const hw::ErrorCode c{"EOF"};
    return c;
}

const hw::ErrorCode& ErrUnexpectedEOF() {
    static const hw::ErrorCode c{"mp3: unexpected EOF"};
    return c;
}

hw::Error UnexpectedEOF(std::string_view at) {
    // The error points at the static code, so Is can match it whatever the text says.
    return hw::Error(hw::Sprintf("mp3: unexpected EOF at %s", at), &ErrUnexpectedEOF());
}

}  // namespace mp3::consts
