// The window's start against a bare Qt 6 dialog built the same way (bench/bare_dialog.cpp),
// on the X server in $DISPLAY (run it under xvfb-run): for each, in alternation, the time from
// starting the program to its top-level window being mapped, and its private memory (resident
// pages that are not shared library pages, from /proc/<pid>/smaps_rollup) once mapped.
//
//   window_start_bench [runs]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_stats.h"

// Handed to posix_spawn, so each measured program runs with this process's environment and finds
// the same $DISPLAY.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One run's figures: milliseconds from just before the spawn to the matching map event, and MiB of
// private memory read straight after it.
struct Start {
    double mappedMs = 0;
    double privateMiB = 0;
};

// Returns an empty string when the server sends no reply, for example because the window is
// already gone; an empty name matches neither title, so the caller just waits for the next event.
std::string WindowName(xcb_connection_t* x, xcb_window_t window) {
    // The length counts 4-byte units, so at most 1024 bytes of the name are fetched.
    const auto cookie = xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                                         0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
    std::string name;
    if (reply != nullptr) {
        name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<size_t>(xcb_get_property_value_length(reply)));
        // xcb hands the reply over to the caller; the name was copied out above, so nothing points
        // into it any more.
        free(reply);
    }
    return name;
}

// Reads the file word by word: words that are not one of the two keys are skipped, and a matching
// key is followed by its number and unit. The sum is in kB, so 20480 comes back as 20.0 MiB.
double PrivateMiB(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double kib = 0;
    long value = 0;
    std::string unit;
    while (rollup >> key) {
        if (key == "Private_Clean:" || key == "Private_Dirty:") {
            rollup >> value >> unit;
            kib += double(value);
        }
    }
    return kib / 1024;
}

// Starts `program`, waits for a top-level window called `title` to be mapped, then ends it.
Start Measure(xcb_connection_t* x, xcb_window_t root, const std::string& program,
              const std::string& title) {
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    // Taken before the spawn, so process creation and library loading count towards the start
    // time.
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::exit(1);
    Start result;
    for (;;) {
        xcb_generic_event_t* event = xcb_wait_for_event(x);
        if (event == nullptr) std::exit(1);
        // The top bit only marks events sent by another client; masking it off leaves the event
        // type.
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        // The window id is copied out here because the event is freed before the name is looked
        // up.
        const xcb_window_t window =
            mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
        free(event);
        if (mapped && WindowName(x, window) == title) {
            result.mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    // Must come before the kill and waitpid: the /proc entry goes away with the process.
    result.privateMiB = PrivateMiB(pid);
    kill(pid, SIGTERM);
    // Reaps the program, so it has ended before the next one is started and the two never compete
    // for the CPU.
    waitpid(pid, nullptr, 0);
    (void)root;
    return result;
}

void Report(const char* name, const std::vector<Start>& starts) {
    std::vector<double> ms, mib;
    for (const Start& s : starts) {
        ms.push_back(s.mappedMs);
        mib.push_back(s.privateMiB);
    }
    std::printf("%-6s start to window mapped: median %.1f ms (min %.1f); private memory: median "
                "%.2f MiB\n",
                name, orvane::bench::Percentile(ms, 50), orvane::bench::Percentile(ms, 0),
                orvane::bench::Percentile(mib, 50));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so failure shows only through
    // this check.
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "window_start_bench: no X server (run it under xvfb-run)\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // Asks for events about the root's direct children, which is how the mapping of another
    // program's top-level window reaches this one.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    // Requests are buffered; without the flush the first program could map its window before the
    // server knows of the selection, and Measure would wait for an event that never comes.
    xcb_flush(x);
    std::vector<Start> window, bare;
    for (int i = 0; i < runs; ++i) {
        window.push_back(Measure(x, root, ORVANE_PATH, "Orvane V1.0"));
        bare.push_back(Measure(x, root, BARE_DIALOG_PATH, "Bare dialog"));
    }
    Report("orvane", window);
    Report("bare", bare);
    std::vector<double> ratios;
    // Each ratio pairs the two starts of the same round, so a slow spell on the machine tends to
    // touch both: 300 ms against 200 ms gives 1.5. The median is then taken over these ratios, not
    // as a quotient of the two medians.
    for (int i = 0; i < runs; ++i) ratios.push_back(window[size_t(i)].mappedMs / bare[size_t(i)].mappedMs);
    std::printf("orvane / bare start: median %.3f\n", orvane::bench::Percentile(ratios, 50));
    xcb_disconnect(x);
    return 0;
}
