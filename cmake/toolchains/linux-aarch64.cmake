# 64-bit ARM Linux, with the NEON kernels, run under qemu-aarch64.
#   cmake -B build-aarch64 --toolchain cmake/toolchains/linux-aarch64.cmake
set(CROSS_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-clang-cross.cmake)
