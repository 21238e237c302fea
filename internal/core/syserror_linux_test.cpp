#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

#include "internal/core/syserror.hpp"

namespace hw {
namespace {

// On Linux the system's words are Boost's.
TEST(ErrorText, SaysWhatTheSystemSays) {
    EXPECT_EQ(ErrorText(boost::asio::error::address_in_use), "Address already in use");
    EXPECT_EQ(ErrorText(boost::asio::error::network_unreachable), "Network is unreachable");
}

}  // namespace
}  // namespace hw
