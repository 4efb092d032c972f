# Cross build for Linux on another architecture, with Debian's cross compiler for it
# (g++-TRIPLET), the target named by the compiler's GNU triplet:
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake \
#     -DSECONDOGRADO_TRIPLET=arm-linux-gnueabihf [-DSECONDOGRADO_SYSROOT=DIR]
#
# The target's terminfo library comes from SECONDOGRADO_SYSROOT, a folder into which the
# target's libncurses-dev package is unpacked (dpkg -x), or else from Debian's multiarch
# libncurses-dev:ARCH installed in /usr. Every program is linked statically, so qemu-user runs
# it with no root of the target's libraries; ctest starts the tests through it.
set(SECONDOGRADO_TRIPLET "" CACHE STRING "GNU triplet of the cross compiler, as in g++-TRIPLET")
set(SECONDOGRADO_SYSROOT "" CACHE PATH "Folder holding the target's unpacked libncurses-dev")
# CMake's test compilations read this file again: they get the same two.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SECONDOGRADO_TRIPLET SECONDOGRADO_SYSROOT)

# Each triplet: the processor, the qemu-user program that runs it, and Debian's multiarch
# folder name, which for i386 is not the compiler's triplet.
set(triplet "${SECONDOGRADO_TRIPLET}")
set(multiarch "${triplet}")
if(triplet STREQUAL "i686-linux-gnu")
  set(processor i686)
  set(qemu qemu-i386)
  set(multiarch i386-linux-gnu)
elseif(triplet STREQUAL "x86_64-linux-gnu")
  set(processor x86_64)
  set(qemu qemu-x86_64)
elseif(triplet MATCHES "^arm-linux-gnueabi(hf)?$")
  set(processor arm)
  set(qemu qemu-arm)
elseif(triplet STREQUAL "aarch64-linux-gnu")
  set(processor aarch64)
  set(qemu qemu-aarch64)
elseif(triplet STREQUAL "mips64el-linux-gnuabi64")
  set(processor mips64el)
  set(qemu qemu-mips64el)
elseif(triplet STREQUAL "mipsel-linux-gnu")
  set(processor mipsel)
  set(qemu qemu-mipsel)
elseif(triplet STREQUAL "powerpc64le-linux-gnu")
  set(processor ppc64le)
  set(qemu qemu-ppc64le)
elseif(triplet STREQUAL "s390x-linux-gnu")
  set(processor s390x)
  set(qemu qemu-s390x)
else()
  message(FATAL_ERROR "cmake/linux-cross.cmake: SECONDOGRADO_TRIPLET is \"${triplet}\", none of "
    "i686-linux-gnu x86_64-linux-gnu arm-linux-gnueabi arm-linux-gnueabihf aarch64-linux-gnu "
    "mips64el-linux-gnuabi64 mipsel-linux-gnu powerpc64le-linux-gnu s390x-linux-gnu")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

# Libraries and headers from the cross compiler's own root and the target's folder, never the
# machine's own: found in ROOT/usr/lib/MULTIARCH and ROOT/usr/include.
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})
if(SECONDOGRADO_SYSROOT)
  set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${SECONDOGRADO_SYSROOT})
else()
  set(CMAKE_FIND_ROOT_PATH /usr/${triplet} /usr)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# The program itself too, with the static terminfo library.
set(SECONDOGRADO_STATIC ON CACHE BOOL "Link the program statically on Linux")

set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu})
