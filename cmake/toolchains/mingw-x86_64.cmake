# Cross-build for 64-bit Windows, the build that runs under wine64 here.
#   cmake -B build-windows-x86_64 --toolchain cmake/toolchains/mingw-x86_64.cmake
set(MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
