# Fails when a source on the simulation's path calls the C library's maths
# (std::pow, std::hypot, std::sin, std::sqrt, ...) where the portable maths
# must stand: the platforms' libraries differ in the last place, which parts
# a replay, a match or a co-op pair between the Linux and Windows builds.
# Tests and comments are left out; so are the paths EXCLUDE matches (drawing
# and previews beside the simulation, which may keep the platform's maths).
# cmake -DROOT=<source root> -DDIRS=<a;b> [-DEXCLUDE=<regex>] -P sim_maths.cmake
cmake_minimum_required(VERSION 3.20)

set(calls "pow|exp|exp2|expm1|log|log2|log10|log1p|sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|hypot|cbrt|sqrt|erf|erfc|tgamma|lgamma")
set(found)
foreach(dir IN LISTS DIRS)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.hpp)
  list(SORT files)
  foreach(f IN LISTS files)
    if(f MATCHES "_test\\.cpp$|_bench\\.cpp$|/testdata/" OR (EXCLUDE AND f MATCHES "${EXCLUDE}"))
      continue()
    endif()
    # One list item a line: the list's own separator and brackets are masked first.
    file(READ ${ROOT}/${f} content)
    string(REPLACE ";" "<semicolon>" content "${content}")
    string(REPLACE "[" "<open>" content "${content}")
    string(REPLACE "]" "<close>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(n 0)
    foreach(line IN LISTS lines)
      math(EXPR n "${n} + 1")
      string(REGEX REPLACE "//.*" "" code "${line}")
      if(code MATCHES "std::(${calls})[ \t]*\\(")
        string(STRIP "${line}" text)
        string(REPLACE "<semicolon>" "\\;" text "${text}")
        string(REPLACE "<open>" "[" text "${text}")
        string(REPLACE "<close>" "]" text "${text}")
        list(APPEND found "${f}:${n}: ${text}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "the simulation calls the C library's maths (use internal/pmath):\n  ${lines}\n")
endif()
