# SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
# CMake toolchain for 64-bit Windows with Debian's MinGW-w64 compilers (the -posix ones, which
# have std::thread and std::mutex); the programs run under Wine through scripts/lib/wine-exec.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KES_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KES_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KES_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KES_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KES_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C99 printf family of MinGW instead of the system runtime's, which lacks %zu and %lld.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

# Console tools and tests link the C++ runtime and the thread library in, so an .exe runs on
# its own, without the MinGW runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests (add_test) and test discovery run the .exe files under Wine.
get_filename_component(_kes_source_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_kes_source_root}/scripts/lib/wine-exec")
