// The system's own services as the game uses them on this system: the tick count,
// the random source and the shell (program file, address hand-off, exit code).
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Read as the farewell countdown reads it: the difference of two 32-bit counts.
int32_t elapsed_since(uint32_t start) { return int32_t(tick_count() - start); }

TEST(TickCount, CountsMillisecondsForward) {
    const uint32_t start = tick_count();
    // A thousand quick reads must never go backward. The signed 32-bit difference stays right
    // across wraparound: start 0xFFFFFFF0 and now 0x10 give 32.
    for (int i = 0; i < 1000; ++i) ASSERT_GE(elapsed_since(start), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(elapsed_since(start), 50);
}

// The test requires random_draw(n) to return 0 to n inclusive: 0 for n = 0, and each of four
// values for n = 3.
TEST(RandomDraw, StaysWithinItsRangeAndReachesEveryValue) {
    EXPECT_EQ(random_draw(0), 0);
    std::array<int, 4> seen{};
    for (int i = 0; i < 4000; ++i) {
        const int draw = random_draw(3);
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 3);
        ++seen[size_t(draw)];
    }
    // With 4000 draws, each value expects about 1000; the bound of 800 leaves room for chance.
    for (int count : seen) EXPECT_GT(count, 800) << "a value drawn far less than a quarter of the time";
}

TEST(Shell, ExecutablePathIsThisProgram) {
    const fs::path path = executable_path();
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename(), "test_system_services");
    // The /proc/self/exe comparison ties this check to Linux.
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe")) << path;
}

// The address goes, unchanged and as one argument, to the xdg-open first on PATH.
TEST(Shell, OpenAddressHandsTheAddressToTheDesktopsOpener) {
    // The folder is named by process id, so overlapping runs use separate folders.
    const fs::path folder = fs::temp_directory_path() / ("tessaroo-opener-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path record = folder / "opened";
    {
        // The fake opener writes its argument count and first argument to a .part file, then
        // renames it, so the poll below never reads a half-written record.
        std::ofstream script(folder / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Putting the folder first on PATH makes the fake opener the one found; PATH is restored right
    // after the call.
    setenv("PATH", (folder.string() + ":" + old_path).c_str(), 1);

    const std::string address = "https://www.paypal.com/xclick/business=a%40b&item_name=Donation%20for%20x";
    open_address(address);
    setenv("PATH", old_path.c_str(), 1);

    // The opener may finish after open_address returns, so the record is polled for up to ten
    // seconds.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, "1\n" + address + "\n");
    fs::remove_all(folder);
}

TEST(Shell, EndProcessExitsWithTheCode) {
    // Each EXPECT_EXIT runs end_process in a child process and checks its exit status.
    EXPECT_EXIT(end_process(0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(end_process(3), testing::ExitedWithCode(3), "");
}

}  // namespace
