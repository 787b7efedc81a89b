# Cross-build for the program's own target: a 32-bit Windows console program.
#   cmake -B build-windows-i686 --toolchain cmake/toolchains/mingw-i686.cmake
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
