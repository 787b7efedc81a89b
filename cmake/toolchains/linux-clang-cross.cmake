# Shared by the Linux toolchain files that cross-build with clang against Debian's cross libraries
# and run under qemu; they set CROSS_ARCH (the processor, as Debian's triples name it) and include
# this. Static, so that the emulator needs no target libraries at run time.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_ARCH})

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${CROSS_ARCH}-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET ${CROSS_ARCH}-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CROSS_ARCH})
