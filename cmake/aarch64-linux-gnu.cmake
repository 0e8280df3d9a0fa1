# SPDX-License-Identifier: BSD-3-Clause
# Cross-building for 64-bit ARM Linux with Debian's cross compilers
# (g++-aarch64-linux-gnu), the programs run under qemu-user:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Libraries and packages (GoogleTest built with this compiler, for one) are
# looked up under the target's root and the prefixes in CMAKE_PREFIX_PATH,
# never among the build machine's own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BBNRATES_CROSS_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${BBNRATES_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BBNRATES_CROSS_TRIPLE}-g++)
set(CMAKE_Fortran_COMPILER ${BBNRATES_CROSS_TRIPLE}-gfortran)

set(CMAKE_FIND_ROOT_PATH /usr/${BBNRATES_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under user-mode emulation, with the target's C
# library from its root.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${BBNRATES_CROSS_TRIPLE})
