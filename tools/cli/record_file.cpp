/*
 * Formats a UTC time by splitting it into a date and a time of day.
 */
#include <cstdio>

#include "tools/cli/record_file.h"

namespace orvane::cli {

std::string UtcTimestamp(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    // floor rounds down even before 1970, so the time of day is never negative; a plain cast would
    // round toward zero.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{floor<milliseconds>(at - day)};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count()));
    return text;
}

}  // namespace orvane::cli
