# IBM Z (s390x) Linux, the big-endian machine among the builds, run under qemu-s390x.
#   cmake -B build-s390x --toolchain cmake/toolchains/linux-s390x.cmake
set(CROSS_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-clang-cross.cmake)
