#!/bin/sh
# Builds the Windows game, installer and zip (build.sh) and runs the Windows
# tests under Wine inside a private X server: the unit tests, the package tests
# (the installer installed silently, the installed game started, then removed)
# and the end-to-end journeys played on Tessaroo.exe.
set -eu
cd "$(dirname "$0")/../.."

tools/windows/build.sh
# One Wine server for the whole run, so Wine's own services start once; and
# one for each desktop scale the journeys are played at (their own prefixes).
tools/x-session.sh sh -c 'export TESSAROO_WINESERVER_PERSIST=600;
    tools/windows/wine.sh --ready &&
    TESSAROO_WINE_DPI=144 tools/windows/wine.sh --ready &&
    TESSAROO_WINE_DPI=192 tools/windows/wine.sh --ready &&
    ctest --preset windows -j "$(nproc)"; status=$?;
    for dpi in "" 144 192; do TESSAROO_WINE_DPI=$dpi tools/windows/wine.sh --stop; done; exit $status'
