# Cross build for DOS: SECONDO.COM, a real-mode .COM program for any 386 or later, with or
# without a maths coprocessor. The distribution's own g++ writes 32-bit code for 16-bit mode
# (-m16, as the Linux kernel's real-mode code is built), freestanding, with no library of its
# own (src/dos/runtime supplies the little it needs) and no floating-point instruction
# (-msoft-float); GNU ld places the image at 100h (src/dos/com.ld) and objcopy makes the flat file.
#
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake && cmake --build build-dos
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_OBJCOPY objcopy)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(SECONDOGRADO_DOS ON CACHE BOOL "Build SECONDO.COM for DOS" FORCE)
# The arithmetic in the software extended type: no coprocessor is assumed, and DOSBox's rounds
# every operation to 53 bits.
set(SECONDOGRADO_SOFT_EXTENDED ON CACHE BOOL "" FORCE)

# -mno-fp-ret-in-387: doubles are returned in registers, not on the coprocessor's stack.
# -mpreferred-stack-boundary=2: no stack realignment code, 4 bytes suffice for every type here.
# -fno-threadsafe-statics: one thread, and no guard functions to supply.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -nostdlib -msoft-float \
-mno-fp-ret-in-387 -mpreferred-stack-boundary=2 -fno-pic -fno-pie -fno-stack-protector \
-fcf-protection=none -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics \
-fno-use-cxa-atexit -fno-delete-null-pointer-checks -ffunction-sections -fdata-sections")
# Small code first, whatever the build type: everything must fit in one 64 KiB segment with the
# data and the stack. (Set as the cache's values: CMake would put its own -O2 or -O3 after an
# _INIT value.)
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-Os -g -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Os -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_DEBUG "-Os -g" CACHE STRING "")

# The link: GNU ld with the .COM layout; the libraries as one group, since the runtime and the
# code that calls it depend on each other. A map beside each program shows what went in.
set(CMAKE_CXX_LINK_EXECUTABLE
    "ld -m elf_i386 -nostdlib --no-warn-rwx-segments --gc-sections -u _start -T ${CMAKE_CURRENT_LIST_DIR}/../src/dos/com.ld \
-Map=<TARGET>.map <LINK_FLAGS> <OBJECTS> -o <TARGET> --start-group <LINK_LIBRARIES> --end-group")
