// orvane-sim: a simulated RF module on a pseudo-terminal. Prints the pty's path on the first
// line of stdout and serves it until SIGINT/SIGTERM, or, with --exec, until the command ends.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <system_error>

#include "tools/sim/sim_module.h"

// Turns the command line into SimOptions, runs one SimModule with them and ends with a status for
// the caller. Main splits off the --exec command first, lets CLI11 parse the rest, then checks the
// compound values (N:MS, MS:on, MS:GAP) by hand. Once the module has started, its pty path is
// printed and optionally linked, and the process waits for a signal or for the child. Signals
// reach the waiting code through g_stop alone. On that path the module is stopped before the link
// is removed.
extern char** environ;

namespace {

// The handler shares just this flag with Main; volatile sig_atomic_t is a type the language lets a
// signal handler write.
volatile sig_atomic_t g_stop = 0;

// Does no work beyond the flag: the signal also interrupts pause() or waitpid() in Main, which
// then looks at it.
void OnSignal(int) { g_stop = 1; }

// Two digits a byte, separated by spaces: the bytes 0x01 0x41 give "01 41". The width applies to
// one output only, so it is set again for each byte, after the space. Without the cast to unsigned
// char, a byte such as 0xFF could be sign-extended and print as ffffffff.
std::string Hex(const std::string& bytes) {
    std::ostringstream out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0')
            << static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
    }
    return out.str();
}

// One line per record, written as it happens: "<ms since start> RX|TX <hex bytes>".
void LogRecord(std::ofstream& log, const orvane::sim::SimRecord& record,
               std::chrono::steady_clock::time_point start) {
    const auto ms = std::chrono::duration<double, std::milli>(record.at - start).count();
    // std::endl flushes each record, so the lines already logged survive if the process is killed.
    log << std::fixed << std::setprecision(3) << ms << ' '
        << (record.kind == orvane::sim::SimRecord::Kind::kReceived ? "RX" : "TX") << ' '
        << Hex(record.bytes) << std::endl;
}

// The reason for the last failed call, as the system words it.
std::string ErrnoText() { return std::generic_category().message(errno); }

// Points `link` at `target`: replaces a symbolic link that stands there (the link of an
// earlier run), makes one where nothing stands, and touches nothing else. Returns why it
// refused or failed, empty on success.
std::string ReplaceLink(const std::string& link, const std::string& target) {
    struct stat st {};
    // lstat looks at the link itself, so a link left dangling by an earlier run, whose pty is
    // gone, is still found; stat would report it as missing.
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            return "something other than a symbolic link is there; remove it or choose "
                   "another path";
        }
        // symlink() never replaces an existing name, so the old link has to go first.
        if (::unlink(link.c_str()) != 0) return ErrnoText();
    } else if (errno != ENOENT) {
        return ErrnoText();
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) return ErrnoText();
    return {};
}

// Returns 2 for a command line refused by the checks here, 1 when the log, the pty or the link
// fails, and otherwise 0 or the command's own status. Parser errors, --help and --version return
// through CLI11_PARSE with the parser's status.
int Main(int argc, char** argv) {
    CLI::App app{"orvane-sim: a simulated RF module on a pseudo-terminal.\n"
                 "Prints the pty path on the first line of stdout, then answers PORT?, READ,\n"
                 "COMMPASS?, C1-C6 and C7 frames as a module does. A later READ shows what a\n"
                 "WRITE stored."};
    app.set_version_flag("--version", "orvane-sim 1.0.0");
    orvane::sim::SimOptions options;
    bool noPace = false;
    std::string link, logPath;
    std::vector<std::string> command;
    uint32_t hangUpMs = 0, hangUpFrame = 0;
    size_t cut = 0;
    app.add_option("--rate-code", options.rateCode, "initial data-rate code (5 = 512, 1 = 1200)");
    app.add_option("--frequency", options.frequency, "initial frequency text");
    app.add_flag("--no-pace", noPace, "send answers at once instead of at 9600 8N2 speed");
    app.add_option("--link", link,
                   "make a symlink PATH to the pty (replaces only a symlink already there)");
    app.add_option("--log", logPath,
                   "record every frame received and sent, with times, to FILE as it happens");
    auto* faults = app.add_option_group("Faults", "change the answers (all answers, or --only)");
    faults->add_flag("--silent", options.faults.silent, "never answer");
    faults->add_option("--delay", options.faults.delayMs, "answer N ms late");
    faults->add_option("--garbage-before", options.faults.garbageBefore,
                       "send TEXT before each answer");
    faults->add_option("--garbage-after", options.faults.garbageAfter,
                       "send TEXT after each answer");
    faults->add_flag("--lower-case", options.faults.lowerCase, "answer in lower case");
    faults->add_flag("--double", options.faults.doubled, "send every answer twice");
    auto* cutOption = faults->add_option("--cut", cut, "send only the first N bytes of an answer");
    std::string split;
    faults->add_option("--split", split,
                       "send the first N bytes of an answer now and the rest MS later (N:MS)");
    faults->add_flag("--no", options.faults.answerNo, "answer COMMPASS? with NO instead of YES");
    faults->add_flag("--empty-data", options.faults.emptyData,
                     "answer READ with the header and no data");
    // The parser itself refuses a name outside this set, so no later check is needed.
    faults->add_option("--only", options.faults.only, "apply the faults to one answer only")
        ->check(CLI::IsMember({"PORT", "READ", "COMMPASS", "C7"}));
    auto* hangMs = faults->add_option("--hang-up-after-ms", hangUpMs,
                                      "hang up (as if unplugged) N ms after start");
    auto* hangFrame = faults->add_option("--hang-up-after-frame", hangUpFrame,
                                         "hang up right after the Nth frame received");
    faults->add_flag("--flood", options.faults.flood,
                     "send filler bytes without pause, faster than any line (a faulty device)");
    faults->add_flag("--ignore-write", options.faults.ignoreWrite,
                     "confirm a WRITE with SUCCESS but keep the old values");
    std::string storeFrequency;
    auto* storeOption = faults->add_option(
        "--store-frequency", storeFrequency,
        "confirm a WRITE with SUCCESS but store this frequency instead of the one sent");
    auto* portGroup = app.add_option_group(
        "PORT?", "what the module does with PORT? (the protocol leaves it to the module)");
    std::string portAnswer;
    bool portRaw = false;
    auto* portOption = portGroup->add_option(
        "--port-answer", portAnswer,
        "answer PORT? with a frame of this body (default PORTOK), or \"none\" for no answer");
    portGroup->add_flag("--port-answer-raw", portRaw,
                        "send the --port-answer text as it stands, without SOH and ETX EOT");
    portGroup->add_option("--port-answer-delay", options.portAnswer.delayMs,
                          "answer PORT? this many ms late");
    auto* bridge = app.add_option_group(
        "Bridge", "a module plugged into and pulled from a bridge that stays connected");
    bridge->add_flag("--unplugged", options.plugging.startUnplugged,
                     "start with no module behind the bridge");
    std::vector<std::string> plugSteps;
    // The delimiter lets one option carry several steps: "--plug 500:off,1500:on" arrives as two
    // entries in plugSteps.
    bridge->add_option("--plug", plugSteps,
                       "plug changes as MS:on or MS:off after start (a fresh module at each on)")
        ->delimiter(',');
    std::string swap;
    bridge->add_option("--swap", swap,
                       "an operator: pull the module MS after the last COMMPASS? it got, plug "
                       "a fresh one GAP ms later (MS[:GAP], GAP 1000 if not given); MS above "
                       "3200 outlasts a WRITE and its read-back");
    app.footer("--exec [--] CMD [ARGS...]  (last) run CMD with ORVANE_COM1 set to the pty and\n"
               "                            exit with its status");
    // Everything after --exec (and an optional --) is the command, untouched by the parser.
    int parsed = argc;
    // The first --exec wins, so a later one belongs to the command. For "orvane-sim --no-pace
    // --exec -- ls -l", parsed becomes 2 and command holds "ls" and "-l"; the parser then sees
    // just the program name and --no-pace.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exec") == 0) {
            parsed = i;
            int first = i + 1;
            if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
            command.assign(argv + first, argv + argc);
            break;
        }
    }
    // parsed falls below argc only when --exec was found, so this catches an --exec with nothing
    // to run after it.
    if (parsed < argc && command.empty()) {
        std::cerr << "orvane-sim: --exec needs a command\n";
        return 2;
    }
    CLI11_PARSE(app, parsed, argv);
    options.pace = !noPace;
    // An option tests true when it was given, so an explicit 0 is passed on, while an absent
    // option leaves the default in SimOptions alone.
    if (*cutOption) options.faults.cutAfter = cut;
    if (*hangMs) options.faults.hangUpAfterMs = hangUpMs;
    if (*hangFrame) options.faults.hangUpAfterFrame = hangUpFrame;
    if (*storeOption) options.faults.storeFrequency = storeFrequency;
    if (*portOption) {
        options.portAnswer.none = portAnswer == "none";
        options.portAnswer.text = portAnswer;
    }
    options.portAnswer.raw = portRaw;
    if (!split.empty()) {
        const size_t colon = split.find(':');
        const std::string bytes = split.substr(0, colon);
        const std::string gap = colon == std::string::npos ? "" : split.substr(colon + 1);
        // At most nine digits a side keeps both numbers within 32 bits and std::stoul from
        // throwing. "4:250" means 4 bytes, then 250 ms; "4", ":250" and "4:" are refused, as is a
        // second colon, which is not a digit.
        if (bytes.empty() || gap.empty() || bytes.size() > 9 || gap.size() > 9 ||
            bytes.find_first_not_of("0123456789") != std::string::npos ||
            gap.find_first_not_of("0123456789") != std::string::npos) {
            std::cerr << "orvane-sim: --split " << split << ": give N:MS\n";
            return 2;
        }
        options.faults.splitAfter = std::stoul(bytes);
        options.faults.splitGapMs = static_cast<uint32_t>(std::stoul(gap));
    }
    for (const std::string& step : plugSteps) {
        const size_t colon = step.find(':');
        const std::string state = colon == std::string::npos ? "" : step.substr(colon + 1);
        // The first character that is not a digit must be the colon itself. "1500:on" has it at 4,
        // where the colon is; "1x:on" has it at 1 with the colon at 2 and is refused. Steps enter
        // the schedule in the order given, without sorting.
        if (colon == 0 || colon == std::string::npos || colon > 9 ||
            (state != "on" && state != "off") ||
            step.find_first_not_of("0123456789") != colon) {
            std::cerr << "orvane-sim: --plug " << step << ": give MS:on or MS:off\n";
            return 2;
        }
        options.plugging.schedule.emplace_back(std::stoul(step.substr(0, colon)), state == "on");
    }
    if (!swap.empty()) {
        const size_t colon = swap.find(':');
        const std::string ms = swap.substr(0, colon);
        // Only a missing colon gives the default gap: "4000" means 4000 ms and 1000 ms, while
        // "4000:" has an empty gap and is refused.
        const std::string gap = colon == std::string::npos ? "1000" : swap.substr(colon + 1);
        if (ms.empty() || gap.empty() || ms.find_first_not_of("0123456789") != std::string::npos ||
            gap.find_first_not_of("0123456789") != std::string::npos || ms.size() > 9 ||
            gap.size() > 9) {
            std::cerr << "orvane-sim: --swap " << swap << ": give MS or MS:GAP\n";
            return 2;
        }
        options.plugging.swapAfterMs = static_cast<uint32_t>(std::stoul(ms));
        options.plugging.swapGapMs = static_cast<uint32_t>(std::stoul(gap));
    }

    const auto start = std::chrono::steady_clock::now();
    // Declared before sim, and so destroyed after it: the callback below holds a reference to this
    // stream and must not outlive it.
    std::ofstream log;
    if (!logPath.empty()) {
        log.open(logPath, std::ios::trunc);
        if (!log) {
            std::cerr << "orvane-sim: cannot write " << logPath << '\n';
            return 1;
        }
        options.onRecord = [&log, start](const orvane::sim::SimRecord& record) {
            LogRecord(log, record, start);
        };
    }
    orvane::sim::SimModule sim(options);
    if (!sim.Start()) {
        std::cerr << "orvane-sim: cannot open a pseudo-terminal: " << ErrnoText()
                  << '\n';
        return 1;
    }
    // The flush lets a program reading through a pipe get the path while the simulator goes on
    // running.
    std::cout << sim.SlavePath() << std::endl;
    if (!link.empty()) {
        if (const std::string refused = ReplaceLink(link, sim.SlavePath()); !refused.empty()) {
            std::cerr << "orvane-sim: --link " << link << ": " << refused << '\n';
            return 1;
        }
    }

    // The zeroed sa_flags leave SA_RESTART off, so a signal makes waitpid() return with EINTR;
    // with it on, the wait would resume and the stop would not be passed to the child.
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    int status = 0;
    if (!command.empty()) {
        // Everything the child needs is made before fork(): between fork and exec a child
        // of this threaded program may only make async-signal-safe calls.
        std::vector<std::string> environment = {"ORVANE_COM1=" + sim.SlavePath()};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            // Twelve characters cover the name and its "=", so an inherited ORVANE_COM1 is dropped
            // in favour of the new one, while ORVANE_COM10 would be kept.
            if (std::strncmp(*entry, "ORVANE_COM1=", 12) != 0) environment.emplace_back(*entry);
        }
        // These pointers lead into the strings of environment, which must not grow or change from
        // here on: a reallocation would leave them dangling. The same holds for args and command.
        // Both arrays end with the null pointer that exec requires.
        std::vector<char*> envp;
        envp.reserve(environment.size() + 1);
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char*> args;
        args.reserve(command.size() + 1);
        for (std::string& arg : command) args.push_back(arg.data());
        args.push_back(nullptr);
        const std::string cannotRun = "orvane-sim: cannot run " + command[0] + "\n";
        const pid_t child = fork();
        if (child == 0) {
            execvpe(args[0], args.data(), envp.data());
            // Reached only when exec failed, since a successful one does not return. write() is
            // used instead of std::cerr because it is async-signal-safe, and the text was put
            // together before the fork.
            [[maybe_unused]] const ssize_t n =
                ::write(STDERR_FILENO, cannotRun.data(), cannotRun.size());
            // _exit skips the exit handlers and stream buffers copied from the parent; 127 is the
            // status shells use for a command that was not found.
            _exit(127);
        }
        int wstatus = 0;
        // An interrupted wait is taken up again after SIGTERM is passed on, even when the signal
        // received was SIGINT, so the child's status is still collected if it takes time to end.
        while (waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
            if (g_stop) kill(child, SIGTERM);
        }
        // Follows the shell's convention: exit 3 gives 3, and death by SIGTERM (15) gives 143. A 1
        // or 2 may therefore come from the command as well as from the simulator.
        status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    } else {
        while (!g_stop) pause();
    }
    sim.Stop();
    struct stat linkStat {};
    if (!link.empty() && ::lstat(link.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
        ::unlink(link.c_str());  // our own link; anything put there since stays
    }
    return status;
}

}  // namespace

// Reports a standard exception that leaves Main as one line and status 1; uncaught, it would end
// the process through std::terminate.
int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "orvane-sim: " << error.what() << std::endl;
        return 1;
    }
}
