/*
 * Passes on the category's own message; no substitute texts are needed here.
 */
#include "internal/core/syserror.hpp"

namespace hw {

std::string ErrorText(const boost::system::error_code& ec) { return ec.message(); }

}  // namespace hw
