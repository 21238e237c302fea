# Third-party libraries, all from Debian packages. Header-only ones are also
# offered to the Windows cross-build through a folder of links, so portable
# code can use them there too.
if(HW_WINDOWS)
  set(HW_XINCLUDE ${CMAKE_BINARY_DIR}/xinclude)
  file(MAKE_DIRECTORY ${HW_XINCLUDE})
  foreach(hdr fmt nlohmann boost flatbuffers)
    if(EXISTS /usr/include/${hdr} AND NOT EXISTS ${HW_XINCLUDE}/${hdr})
      file(CREATE_LINK /usr/include/${hdr} ${HW_XINCLUDE}/${hdr} SYMBOLIC)
    endif()
  endforeach()
  add_library(hw_fmt INTERFACE)
  target_include_directories(hw_fmt SYSTEM INTERFACE ${HW_XINCLUDE})
  target_compile_definitions(hw_fmt INTERFACE FMT_HEADER_ONLY=1)
  add_library(hw_json INTERFACE)
  target_include_directories(hw_json SYSTEM INTERFACE ${HW_XINCLUDE})
  add_library(hw_boost INTERFACE)
  target_include_directories(hw_boost SYSTEM INTERFACE ${HW_XINCLUDE})
  target_compile_definitions(hw_boost INTERFACE _WIN32_WINNT=0x0A00)
  target_link_libraries(hw_boost INTERFACE ws2_32 mswsock)
  add_library(hw_flatbuffers INTERFACE)
  target_include_directories(hw_flatbuffers SYSTEM INTERFACE ${HW_XINCLUDE})
else()
  find_package(fmt REQUIRED)
  add_library(hw_fmt INTERFACE)
  target_link_libraries(hw_fmt INTERFACE fmt::fmt)
  find_package(nlohmann_json REQUIRED)
  add_library(hw_json INTERFACE)
  target_link_libraries(hw_json INTERFACE nlohmann_json::nlohmann_json)
  find_package(Threads REQUIRED)
  add_library(hw_boost INTERFACE)
  target_link_libraries(hw_boost INTERFACE Threads::Threads)
  # FlatBuffers' runtime is its headers alone.
  add_library(hw_flatbuffers INTERFACE)
endif()

# Boost.Asio and Beast compile their own (non-template) functions once, in
# hw_asio, not in every unit that includes them: a unit with the LAN
# session's sockets and WebSockets compiles in about a quarter less time.
# Every unit sees the same definitions, as each must.
add_library(hw_asio STATIC ${CMAKE_CURRENT_LIST_DIR}/asio_impl.cpp)
target_compile_definitions(hw_asio PUBLIC BOOST_ASIO_SEPARATE_COMPILATION BOOST_BEAST_SEPARATE_COMPILATION)
# hw_boost's settings, read before hw_boost links hw_asio.
get_target_property(_hw_boost_inc hw_boost INTERFACE_INCLUDE_DIRECTORIES)
if(_hw_boost_inc)
  target_include_directories(hw_asio SYSTEM PRIVATE ${_hw_boost_inc})
endif()
get_target_property(_hw_boost_defs hw_boost INTERFACE_COMPILE_DEFINITIONS)
if(_hw_boost_defs)
  target_compile_definitions(hw_asio PRIVATE ${_hw_boost_defs})
endif()
get_target_property(_hw_boost_libs hw_boost INTERFACE_LINK_LIBRARIES)
target_link_libraries(hw_asio PUBLIC ${_hw_boost_libs})
target_link_libraries(hw_boost INTERFACE hw_asio)
