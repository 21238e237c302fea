# FreeType, HarfBuzz, FriBidi and LZ4 for the Windows cross-build, compiled from
# Debian's source packages (fetched by tools/winlibs.sh) with the project's
# toolchain, as static libraries. They expose the targets hw_freetype,
# hw_harfbuzz and hw_fribidi, which the Linux build defines over the system
# libraries, so both builds link the same code paths.
#
# Only what the game uses is built: FreeType reads TrueType and OpenType
# (CFF) fonts, also wrapped as WOFF, from memory, with outlines and variation
# axes; it rasterises nothing. HarfBuzz is its single-file build with the
# FreeType glue. FriBidi is its library with the tables its source ships.

execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/winlibs.sh
  OUTPUT_VARIABLE _winlibs_out
  RESULT_VARIABLE _winlibs_rc)
if(NOT _winlibs_rc EQUAL 0)
  message(FATAL_ERROR "winlibs: tools/winlibs.sh could not provide the library sources")
endif()
string(REPLACE "\n" ";" _winlibs_lines "${_winlibs_out}")
foreach(line IN LISTS _winlibs_lines)
  if(line MATCHES "^([a-z0-9]+)=(.+)$")
    set(_winlibs_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(pkg freetype harfbuzz fribidi lz4)
  if(NOT IS_DIRECTORY "${_winlibs_${pkg}}")
    message(FATAL_ERROR "winlibs: no source folder for ${pkg}")
  endif()
endforeach()

set(_winlibs_gen ${CMAKE_BINARY_DIR}/winlibs)
# Third-party code keeps its own warnings to itself, and is optimised as
# Debian builds it (-O2; FriBidi -Os), which also keeps the build short.
set(_winlibs_flags -w -O2)

# --- FreeType ---------------------------------------------------------------
set(_ft ${_winlibs_freetype})
file(WRITE ${_winlibs_gen}/freetype/hw_ftmodule.h.in [=[
/* The font drivers and helpers linked into the Windows build. */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
]=])
configure_file(${_winlibs_gen}/freetype/hw_ftmodule.h.in ${_winlibs_gen}/freetype/hw_ftmodule.h COPYONLY)
add_library(hw_freetype STATIC
  ${_ft}/src/base/ftsystem.c
  ${_ft}/src/base/ftinit.c
  ${_ft}/src/base/ftdebug.c
  ${_ft}/src/base/ftbase.c
  ${_ft}/src/base/ftmm.c
  ${_ft}/src/base/ftbitmap.c
  ${_ft}/src/truetype/truetype.c
  ${_ft}/src/cff/cff.c
  ${_ft}/src/sfnt/sfnt.c
  ${_ft}/src/psaux/psaux.c
  ${_ft}/src/psnames/psnames.c
  ${_ft}/src/pshinter/pshinter.c
  ${_ft}/src/gzip/ftgzip.c)
target_include_directories(hw_freetype SYSTEM PUBLIC ${_ft}/include)
target_include_directories(hw_freetype PRIVATE ${_winlibs_gen}/freetype)
# Gzip through the same zlib as everything else: FreeType's bundled copy
# defines zlib's own symbols and clashes with it in one executable.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
target_compile_definitions(hw_freetype PRIVATE FT2_BUILD_LIBRARY "FT_CONFIG_MODULES_H=<hw_ftmodule.h>"
  FT_CONFIG_OPTION_SYSTEM_ZLIB)
target_link_libraries(hw_freetype PUBLIC ZLIB::ZLIB)
target_compile_options(hw_freetype PRIVATE ${_winlibs_flags})

# --- HarfBuzz ---------------------------------------------------------------
set(_hb ${_winlibs_harfbuzz})
# Public headers only (the sources' own *.hh stay out of everyone's path).
file(GLOB _hb_headers ${_hb}/src/hb*.h)
foreach(h IN LISTS _hb_headers)
  get_filename_component(n ${h} NAME)
  configure_file(${h} ${_winlibs_gen}/harfbuzz/include/${n} COPYONLY)
endforeach()
add_library(hw_harfbuzz STATIC ${_hb}/src/harfbuzz.cc)
target_include_directories(hw_harfbuzz SYSTEM PUBLIC ${_winlibs_gen}/harfbuzz/include)
target_include_directories(hw_harfbuzz PRIVATE ${_hb}/src)
# What the library's own configure finds for this target with FreeType.
target_compile_definitions(hw_harfbuzz PRIVATE
  HAVE_FREETYPE=1 HAVE_FT_GET_VAR_BLEND_COORDINATES=1 HAVE_FT_SET_VAR_BLEND_COORDINATES=1
  HAVE_FT_DONE_MM_VAR=1 HAVE_FT_GET_TRANSFORM=1
  HAVE_ATEXIT=1 HAVE_ISATTY=1 HAVE_UNISTD_H=1 HAVE_STDBOOL_H=1)
target_compile_options(hw_harfbuzz PRIVATE ${_winlibs_flags}
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fvisibility-inlines-hidden)
set_target_properties(hw_harfbuzz PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)
target_link_libraries(hw_harfbuzz PUBLIC hw_freetype)

# --- FriBidi ----------------------------------------------------------------
set(_fb ${_winlibs_fribidi})
file(STRINGS ${_fb}/configure.ac _fb_ver REGEX "^m4_define\\(fribidi_(major|minor|micro|interface)_version")
foreach(line IN LISTS _fb_ver)
  if(line MATCHES "fribidi_([a-z]+)_version, *([0-9]+)")
    set(_fb_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
set(PACKAGE fribidi)
set(PACKAGE_NAME "GNU FriBidi")
set(PACKAGE_BUGREPORT "https://github.com/fribidi/fribidi/issues/new")
set(FRIBIDI_VERSION "${_fb_major}.${_fb_minor}.${_fb_micro}")
set(FRIBIDI_MAJOR_VERSION ${_fb_major})
set(FRIBIDI_MINOR_VERSION ${_fb_minor})
set(FRIBIDI_MICRO_VERSION ${_fb_micro})
set(FRIBIDI_INTERFACE_VERSION ${_fb_interface})
set(SIZEOF_INT 4)
set(FRIBIDI_MSVC_BUILD_PLACEHOLDER "#undef FRIBIDI_BUILT_WITH_MSVC")
set(configure_input "Made by cmake/winlibs.cmake")
configure_file(${_fb}/lib/fribidi-config.h.in ${_winlibs_gen}/fribidi/include/fribidi-config.h @ONLY)
file(GLOB _fb_headers ${_fb}/lib/fribidi*.h)
foreach(h IN LISTS _fb_headers)
  get_filename_component(n ${h} NAME)
  configure_file(${h} ${_winlibs_gen}/fribidi/include/${n} COPYONLY)
endforeach()
set(_fb_sources)
foreach(s fribidi fribidi-arabic fribidi-bidi fribidi-bidi-types fribidi-char-sets
          fribidi-char-sets-cap-rtl fribidi-char-sets-cp1255 fribidi-char-sets-cp1256
          fribidi-char-sets-iso8859-6 fribidi-char-sets-iso8859-8 fribidi-char-sets-utf8
          fribidi-deprecated fribidi-joining fribidi-joining-types fribidi-mirroring
          fribidi-brackets fribidi-run fribidi-shape)
  list(APPEND _fb_sources ${_fb}/lib/${s}.c)
endforeach()
add_library(hw_fribidi STATIC ${_fb_sources})
target_include_directories(hw_fribidi SYSTEM PUBLIC ${_winlibs_gen}/fribidi/include)
target_include_directories(hw_fribidi PRIVATE ${_fb}/lib)
target_compile_definitions(hw_fribidi PRIVATE
  HAVE_STDLIB_H=1 HAVE_STRING_H=1 HAVE_STRINGIZE=1 STDC_HEADERS=1 FRIBIDI_BUILD)
target_compile_options(hw_fribidi PRIVATE ${_winlibs_flags} -Os)

# --- LZ4 ---------------------------------------------------------------------
# The block format alone (the state frames of the LAN session).
add_library(hw_lz4 STATIC ${_winlibs_lz4}/lib/lz4.c)
target_include_directories(hw_lz4 SYSTEM PUBLIC ${_winlibs_lz4}/lib)
target_compile_options(hw_lz4 PRIVATE ${_winlibs_flags})
