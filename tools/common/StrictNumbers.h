// Whole-string, range-checked parsing of the numbers the tools take on
// their command lines and in their input scripts: passes, pass counts,
// elapsed times, coordinates and key codes. A text parses only when all of
// it is the number (no spaces, no sign other than a leading '-', no
// trailing characters) and the number is in range; otherwise the value is
// left alone. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Passes of a headless run count from 0 and stay below PassLimit, so a run
// lasts at most PassLimit passes: some 46 hours of scripted time at 60 Hz,
// and about an hour of real time for the capture tool (nine for the
// gallery). Past that a run would go on practically forever.
inline constexpr int PassLimit = 10'000'000;
// The largest elapsed time a pass may be given, in seconds (over eleven
// days; the scripted clock itself reaches under two days in PassLimit
// passes). The demo's lights turn with the time.
inline constexpr double LargestSeconds = 1'000'000;

// A decimal whole number (digits, optionally after a '-') from lowest to
// highest.
bool ParseWholeNumber(std::string_view text, std::int64_t lowest, std::int64_t highest,
                      std::int64_t& value);
// As ParseWholeNumber, or hexadecimal digits after "0x" or "0X".
bool ParseCodeNumber(std::string_view text, std::int64_t lowest, std::int64_t highest,
                     std::int64_t& value);

// A pass: 0 to PassLimit - 1.
bool ParsePass(std::string_view text, int& pass);
// A number of passes: 1 to PassLimit.
bool ParsePassCount(std::string_view text, int& count);
// An elapsed time in seconds, in decimal or exponent notation: finite, 0 to
// LargestSeconds (not NaN, not infinite, not negative).
bool ParseSeconds(std::string_view text, double& seconds);

// What ParsePass, ParsePassCount and ParseSeconds accept, for messages:
// "a whole number from 0 to 9999999" and so on.
std::string PassRangeText();
std::string PassCountRangeText();
std::string SecondsRangeText();
