#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

#include "internal/core/syserror.hpp"

namespace hw {
namespace {

// A socket error reads as words, never as "Unknown error (10048)": the
// system's message where it has one (Wine's table lacks most Winsock
// codes), else Windows' own wording of the code.
TEST(ErrorText, GivesWordsForWinsockCodes) {
    for (const boost::system::error_code ec : {boost::system::error_code(boost::asio::error::address_in_use),
                                               boost::system::error_code(boost::asio::error::network_unreachable),
                                               boost::system::error_code(boost::asio::error::connection_refused)}) {
        SCOPED_TRACE(ec.value());
        const std::string text = ErrorText(ec);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("Unknown error"), std::string::npos) << text;
        EXPECT_NE(text.back(), '.');
        EXPECT_NE(text.back(), '\n');
    }
}

// Other categories keep their own messages.
TEST(ErrorText, LeavesOtherCategoriesAlone) {
    const auto ec = boost::asio::error::make_error_code(boost::asio::error::eof);
    EXPECT_EQ(ErrorText(ec), ec.message());
}

}  // namespace
}  // namespace hw
