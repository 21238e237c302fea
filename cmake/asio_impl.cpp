// Boost.Asio's and Beast's own functions, compiled once for the whole tree
// (BOOST_ASIO_SEPARATE_COMPILATION, see deps.cmake) instead of inline in
// every unit that includes them.
#include <utility>  // Boost.Asio 1.74 uses std::exchange without it

#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
