#!/bin/sh
# Builds and runs every test: the unit and whole-run tests, and the end-to-end
# journeys of the real game under a private X server, in the default and in the
# sanitizer (AddressSanitizer + UBSan) build; the packaging tests on the default
# build; each fuzz target for 30 seconds; then the Windows build, its packages
# and its tests under Wine (tools/windows/test.sh). Installs missing Debian
# packages first (as root).
set -eu
cd "$(dirname "$0")/.."

started=$(date +%s)
# Each stage is announced with the time spent so far, so a slow run shows where.
stage() {
    echo "test.sh: $1 (at $(($(date +%s) - started)) s)"
}

stage "installing missing packages"
tools/install-deps.sh --test
tools/install-deps.sh --windows
# Every tool a test needs is installed now: a test that finds one missing, or
# finds no X server, fails instead of being skipped.
export TESSAROO_NO_SKIPS=1
jobs=$(nproc)

# On a fresh machine the Windows libraries take longest of all to build
# (tools/windows/deps.sh; a second run finds them built). They are built beside
# the Linux stages at the lowest priority, so that they take only what the
# Linux builds and journeys leave idle, and the Windows stage waits for them.
mkdir -p build
libraries_log=build/windows-libraries.log
nice -n 19 tools/windows/deps.sh >"$libraries_log" 2>&1 &
libraries=$!
# A run that stops early stops the build too, with the compilers it started.
stop_tree() {
    for child in $(pgrep -P "$1"); do stop_tree "$child"; done
    kill "$1" 2>/dev/null || true
}
trap 'stop_tree "$libraries"' EXIT

stage "the default build and its tests"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
tools/x-session.sh ctest --preset default -j "$jobs"

# The packages are made from the default build; the sanitizer build plays the
# same journeys, so that a use-after-free fails a test even where it does not crash.
stage "the sanitizer build and its tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
tools/x-session.sh ctest --preset asan -j "$jobs" -LE packaging
stage "fuzzing"
tools/fuzz.sh 30
stage "waiting for the Windows libraries"
libraries_status=0
wait "$libraries" || libraries_status=$?
cat "$libraries_log"
[ "$libraries_status" -eq 0 ] || exit "$libraries_status"
stage "the Windows build and its tests under Wine"
tools/windows/test.sh
stage "all tests passed"
