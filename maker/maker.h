// The maker's identity as the game's windows show it: the main window's title,
// the web host the farewell window links to, the home page and the donation
// page's host and account. Read by game/ and farewell/. Compile-time constants,
// so no value depends on the order in which the program's globals are made.
#pragma once

#include <string_view>

constexpr std::string_view MAKER_HOST = "www.corvenna.example";
constexpr std::string_view MAIN_WINDOW_TITLE = "Tessaroo by www.corvenna.example";
constexpr std::string_view HOME_PAGE_ADDRESS = "http://www.corvenna.example";
constexpr std::string_view PAYPAL_ADDRESS = "https://www.paypal.com";
constexpr std::string_view DONATION_ACCOUNT = "donate@corvenna.example";

// The title and the home page are the host with a fixed beginning.
static_assert(MAIN_WINDOW_TITLE.substr(0, 12) == "Tessaroo by " && MAIN_WINDOW_TITLE.substr(12) == MAKER_HOST);
static_assert(HOME_PAGE_ADDRESS.substr(0, 7) == "http://" && HOME_PAGE_ADDRESS.substr(7) == MAKER_HOST);
