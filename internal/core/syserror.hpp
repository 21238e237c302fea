#pragma once
// An error code's text as the system words it. Boost's Windows text comes
// from the system's message table and reads "Unknown error (10048)" where
// the table has no entry (Wine's lacks most Winsock codes); there the
// Windows wording of the Winsock code stands in.
#include <string>

#include <boost/system/error_code.hpp>

namespace hw {

std::string ErrorText(const boost::system::error_code& ec);

}  // namespace hw
