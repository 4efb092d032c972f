# Cross build for WebAssembly (WASI preview 1) with Debian's clang-22 and lld-22, wasi-libc and
# libc++ for wasm32. The program is a WASI command: a web page runs it in a terminal, and any
# WASI runtime (node's among them) runs it on pipes.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-22)
set(CMAKE_CXX_COMPILER clang++-22)
set(CMAKE_C_COMPILER_TARGET wasm32-wasip1)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasip1)

# Debian installs wasi-libc and libc++ under the older triple's name (wasm32-wasi), which clang
# now reports as deprecated on every command line. A sysroot of two links gives clang the
# wasm32-wasip1 names it looks for; a WASI SDK sysroot can be named with WASI_SYSROOT instead.
if(NOT SECONDOGRADO_WASI_SYSROOT)
  if(WASI_SYSROOT)
    set(SECONDOGRADO_WASI_SYSROOT "${WASI_SYSROOT}")
  elseif(EXISTS /usr/include/wasm32-wasi AND EXISTS /usr/lib/wasm32-wasi)
    set(SECONDOGRADO_WASI_SYSROOT "${CMAKE_BINARY_DIR}/wasi-sysroot")
    file(MAKE_DIRECTORY "${SECONDOGRADO_WASI_SYSROOT}/include" "${SECONDOGRADO_WASI_SYSROOT}/lib")
    file(CREATE_LINK /usr/include/wasm32-wasi "${SECONDOGRADO_WASI_SYSROOT}/include/wasm32-wasip1"
         SYMBOLIC)
    file(CREATE_LINK /usr/lib/wasm32-wasi "${SECONDOGRADO_WASI_SYSROOT}/lib/wasm32-wasip1"
         SYMBOLIC)
  else()
    message(FATAL_ERROR "No wasi-libc found: install wasi-libc and libc++-22-dev-wasm32, or set "
                        "WASI_SYSROOT")
  endif()
endif()
set(CMAKE_SYSROOT "${SECONDOGRADO_WASI_SYSROOT}")
# The checks' own builds use the same sysroot rather than making one of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SECONDOGRADO_WASI_SYSROOT)

# Debian's libc++abi for wasm32 has no exception runtime (__cxa_throw); the program catches
# nothing, so where the library would throw (out of memory) it aborts instead.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
# A visit downloads the module: in Release it is built for size, which costs nothing a person can
# see (20,000 equations take as long under node's WASI either way).
# (The cache entry itself, where CMake would add its -O3 after an _INIT value.)
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Flags of a Release build")

set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_C .wasm)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
