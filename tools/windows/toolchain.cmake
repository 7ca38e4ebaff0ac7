# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# Libraries are looked up only in the MinGW sysroot and in the prefix that
# tools/windows/deps.sh builds; that prefix is named by the hash of the pinned
# versions, or given as TESSAROO_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

if(DEFINED ENV{TESSAROO_WINDOWS_PREFIX})
  set(windows_prefix $ENV{TESSAROO_WINDOWS_PREFIX})
else()
  file(SHA1 ${CMAKE_CURRENT_LIST_DIR}/versions versions_hash)
  string(SUBSTRING ${versions_hash} 0 12 versions_key)
  if(DEFINED ENV{XDG_CACHE_HOME})
    set(cache_home $ENV{XDG_CACHE_HOME})
  else()
    set(cache_home $ENV{HOME}/.cache)
  endif()
  set(windows_prefix ${cache_home}/tessaroo/windows-${versions_key})
endif()
set(TESSAROO_WINDOWS_PREFIX ${windows_prefix} CACHE PATH "The prefix of the cross-built Windows libraries")

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${TESSAROO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows libraries, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${TESSAROO_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# wx-config is a shell script of the prefix's, run on this machine.
set(wxWidgets_CONFIG_EXECUTABLE ${TESSAROO_WINDOWS_PREFIX}/bin/wx-config)
# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
