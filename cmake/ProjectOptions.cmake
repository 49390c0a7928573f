# Options every target of ours is built with: GBK string literals from UTF-8
# sources (UTF-8 ones in the Linux edition, whose toolkit speaks UTF-8), and
# warnings as errors (-Wshadow included).
function(clicker_target_options target)
  set(charset -finput-charset=UTF-8 -fexec-charset=GBK)
  if(CLICKER_LINUX_EDITION)
    set(charset -finput-charset=UTF-8 -fexec-charset=UTF-8)
  endif()
  if(CLICKER_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Clang can only execute UTF-8. The fuzz build compiles no source with a
    # non-ASCII literal, so there the choice makes no difference; any other
    # clang build keeps failing loudly rather than shipping UTF-8 captions.
    set(charset -finput-charset=UTF-8)
  endif()
  target_compile_options(${target} PRIVATE
    ${charset}
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# The code that goes into clicker.exe, in the Windows build. The program
# never catches and never asks for a type at run time, so it carries neither
# exception nor type tables. GCC for i686 MinGW writes unwind tables for
# every function even under -fno-exceptions, and the default PE linker
# script keeps every .eh_frame, which keeps the code each one describes:
# with them, --gc-sections could not drop a single function of ours.
# The program's code calls nothing in the C++ library that can throw (its
# allocations go to the runtime, which ends the program on failure), so no
# exception machinery is linked at all. Tests keep both: GoogleTest is built
# with them and catches what a test throws.
#
# The program has one thread, so a function-local static needs no guard:
# the guard would link the C++ library's locking and, with the posix thread
# model, the whole thread library.
function(clicker_program_options target)
  if(NOT WIN32)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-threadsafe-statics)
endfunction()

# GoogleTest: the host's packaged library natively; for Windows, built from
# Debian's googletest sources with the cross compiler.
function(clicker_find_gtest)
  if(TARGET GTest::gtest_main)
    return()
  endif()
  if(WIN32)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Its headers are not ours: keep our warnings out of them.
    set_target_properties(gtest gtest_main PROPERTIES SYSTEM TRUE)
  else()
    find_package(GTest REQUIRED)
  endif()
endfunction()
