# Shared part of the mingw-w64 toolchains; the including file sets
# PORTPOLL_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: GoogleTest needs std::mutex, which GCC 12 has only
# there. Linked statically, its thread runtime needs no DLL either.
set(CMAKE_C_COMPILER ${PORTPOLL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PORTPOLL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PORTPOLL_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${PORTPOLL_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${PORTPOLL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The executables carry the C++ runtime and the toolchain's own support
# code; the C runtime is Windows' msvcrt.dll, so the target machine needs no
# toolchain DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Target programs run under Wine, in a throwaway prefix inside the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/wine-run;${CMAKE_BINARY_DIR}/wine-prefix")
