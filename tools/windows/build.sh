#!/bin/sh
# Builds the Windows game here: the libraries (once; see deps.sh), then
# build/windows/game/Tessaroo.exe and tools/picture-check.exe, then the
# installer and the zip in build/windows/packages. Installs missing Debian
# packages first (as root).
set -eu
cd "$(dirname "$0")/../.."

tools/windows/deps.sh
# A build folder configured against another prefix (the libraries of other
# pinned versions) keeps that prefix's paths in its cache: it is configured anew.
fresh=""
cache=build/windows/CMakeCache.txt
if [ -f "$cache" ] && ! grep -qx "TESSAROO_WINDOWS_PREFIX:PATH=$(tools/windows/deps.sh --prefix)" "$cache"; then
    fresh=--fresh
fi
cmake --preset windows $fresh >/dev/null
cmake --build --preset windows -j "$(nproc)"
cpack --config build/windows/CPackConfig.cmake -B build/windows/packages >/dev/null
ls -l build/windows/game/Tessaroo.exe build/windows/packages/Tessaroo-*-win64.*
