// A child run of orvanectl.exe on Windows: CreateProcess of this module's own file with its
// standard output on an anonymous pipe and a reader thread for it that posts to the loop, its
// standard input on another that carries the parent's interrupts (its end tells the child the
// parent is gone), and standard error shared with ours (the console).
#include <windows.h>

#include <thread>

#include "line/parent_line.h"
#include "platform/win32/program_file.h"
#include "platform/win32/wide_text.h"
#include "platform/windows_command_line.h"
#include "tools/cli/child_process.h"

namespace orvane::cli {

struct ChildProcess::OsState {
    HANDLE process = nullptr;
    HANDLE line = nullptr;  // our end of its standard input
    int status = -1;
    std::thread reader;
};

ChildProcess::ChildProcess() : m_os(std::make_unique<OsState>()) {}

ChildProcess::~ChildProcess() {
    if (m_os->line != nullptr) CloseHandle(m_os->line);  // a worker still running stops
    if (m_os->process != nullptr) Wait();
    if (m_os->reader.joinable()) m_os->reader.join();
}

bool ChildProcess::Start(const std::vector<std::string>& args, ConsoleEventLoop& loop,
                         std::function<void(std::string)> onLine, std::function<void()> onEnd,
                         std::string& error) {
    const std::wstring self = ThisProgramFile();
    if (self.empty()) {
        error = "cannot find this program's file";
        return false;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        error = "cannot make a pipe (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);  // the parent's end stays here
    HANDLE lineRead = nullptr, lineWrite = nullptr;
    if (!CreatePipe(&lineRead, &lineWrite, &inherit, 0)) {
        error = "cannot make a pipe (error " + std::to_string(GetLastError()) + ")";
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return false;
    }
    SetHandleInformation(lineWrite, HANDLE_FLAG_INHERIT, 0);
    std::vector<std::string> program = {Narrow(self)};
    program.insert(program.end(), args.begin(), args.end());
    std::wstring wideCommandLine = Widen(WindowsCommandLine(program));  // CreateProcessW may write to it

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = lineRead;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    const BOOL created = CreateProcessW(self.c_str(), wideCommandLine.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, nullptr, &startup, &info);
    const DWORD createError = GetLastError();
    CloseHandle(writeEnd);
    CloseHandle(lineRead);
    if (!created) {
        error = "cannot start " + Narrow(self) + " (error " +
                std::to_string(createError) + ")";
        CloseHandle(readEnd);
        CloseHandle(lineWrite);
        return false;
    }
    m_os->line = lineWrite;
    CloseHandle(info.hThread);
    m_os->process = info.hProcess;
    // Anonymous pipes cannot be waited for: a thread reads and posts each line to the loop.
    m_os->reader = std::thread([readEnd, &loop, onLine = std::move(onLine),
                                onEnd = std::move(onEnd)] {
        std::string pending;
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            pending.append(buffer, n);
            for (size_t end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                std::string line = pending.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                loop.Post([onLine, line = std::move(line)] { onLine(line); });
                pending.erase(0, end + 1);
            }
        }
        if (!pending.empty()) loop.Post([onLine, pending] { onLine(pending); });
        CloseHandle(readEnd);
        loop.Post(onEnd);
    });
    return true;
}

void ChildProcess::Interrupt(int status) {
    if (m_os->line == nullptr || status <= 128 || status > 255) return;
    const auto byte = static_cast<unsigned char>(status);
    DWORD written = 0;
    WriteFile(m_os->line, &byte, 1, &written, nullptr);  // fails once the worker has ended
}

void ChildProcess::PassScan(std::string_view label) {
    if (m_os->line == nullptr) return;
    const std::string word = line::ScanWord(label);
    DWORD written = 0;
    WriteFile(m_os->line, word.data(), static_cast<DWORD>(word.size()), &written, nullptr);
}

void ChildProcess::PassScansEnded() {
    if (m_os->line == nullptr) return;
    const std::string word = line::ScansEndedWord();
    DWORD written = 0;
    WriteFile(m_os->line, word.data(), static_cast<DWORD>(word.size()), &written, nullptr);
}

int ChildProcess::Wait() {
    if (m_os->process != nullptr) {
        WaitForSingleObject(m_os->process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(m_os->process, &code);
        m_os->status = static_cast<int>(code);
        CloseHandle(m_os->process);
        m_os->process = nullptr;
    }
    return m_os->status;
}

}  // namespace orvane::cli
