#include "app/station/win32/station_child_win32.h"

#include <algorithm>
#include <utility>

#include "platform/win32/wide_text.h"
#include "platform/windows_command_line.h"

namespace orvane::station {
namespace {

constexpr size_t kErrorsMax = size_t{64} * 1024;
// How long the output may still take to be read once the process has ended.
constexpr DWORD kLastOutputMs = 3000;

// An anonymous pipe whose end `ours` stays in this process (not inherited).
bool MakePipe(HANDLE& read, HANDLE& write, bool oursIsRead, std::string& error) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) {
        error = "cannot make a pipe (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    SetHandleInformation(oursIsRead ? read : write, HANDLE_FLAG_INHERIT, 0);
    return true;
}

void CloseAll(std::initializer_list<HANDLE> handles) {
    for (const HANDLE handle : handles) {
        if (handle != nullptr) CloseHandle(handle);
    }
}

}  // namespace

struct StationChild::Shared {
    std::mutex mutex;
    std::string errors;  // guarded by mutex
    // Manual reset, set by each reader at its pipe's end.
    HANDLE outputRead = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE errorsRead = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Shared() {
        CloseAll({outputRead, errorsRead});
    }
};

StationChild::~StationChild() {
    if (m_input != nullptr) CloseHandle(m_input);  // the station stops
    if (m_waiter.joinable()) m_waiter.join();      // it has ended
    for (auto [reader, done] : {std::pair{&m_output, m_shared ? m_shared->outputRead : nullptr},
                                std::pair{&m_errors, m_shared ? m_shared->errorsRead : nullptr}}) {
        if (!reader->joinable()) continue;
        if (WaitForSingleObject(done, kLastOutputMs) == WAIT_OBJECT_0) {
            reader->join();
        } else {
            reader->detach();  // its pipe is held open elsewhere; it ends with this process
        }
    }
    if (m_process != nullptr) CloseHandle(m_process);
}

bool StationChild::Start(const std::wstring& program, const std::vector<std::string>& args,
                         HWND window, UINT message, std::string& error) {
    HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr,
           errRead = nullptr, errWrite = nullptr;
    if (!MakePipe(inRead, inWrite, false, error)) return false;
    if (!MakePipe(outRead, outWrite, true, error)) {
        CloseAll({inRead, inWrite});
        return false;
    }
    if (!MakePipe(errRead, errWrite, true, error)) {
        CloseAll({inRead, inWrite, outRead, outWrite});
        return false;
    }
    std::vector<std::string> line = {Narrow(program)};
    line.insert(line.end(), args.begin(), args.end());
    std::wstring commandLine = Widen(WindowsCommandLine(line));  // CreateProcessW may write to it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION info{};
    const BOOL created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                        TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                                        &info);
    const DWORD createError = GetLastError();
    CloseAll({inRead, outWrite, errWrite});  // the child's ends are the child's now
    if (!created) {
        error = "cannot start " + Narrow(program) + " (error " + std::to_string(createError) +
                ")";
        CloseAll({inWrite, outRead, errRead});
        return false;
    }
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_input = inWrite;
    m_shared = std::make_shared<Shared>();
    m_output = std::thread([outRead, window, message, shared = m_shared] {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            auto* chunk = new std::string(buffer, n);
            if (!PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(chunk))) delete chunk;
        }
        CloseHandle(outRead);
        SetEvent(shared->outputRead);
    });
    m_errors = std::thread([errRead, shared = m_shared] {
        char buffer[1024];
        DWORD n = 0;
        while (ReadFile(errRead, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            const std::lock_guard lock(shared->mutex);
            if (shared->errors.size() < kErrorsMax) {
                shared->errors.append(buffer,
                                      std::min<size_t>(n, kErrorsMax - shared->errors.size()));
            }
        }
        CloseHandle(errRead);
        SetEvent(shared->errorsRead);
    });
    m_waiter = std::thread([process = m_process, window, message, shared = m_shared] {
        WaitForSingleObject(process, INFINITE);
        const HANDLE read[] = {shared->outputRead, shared->errorsRead};
        WaitForMultipleObjects(2, read, TRUE, kLastOutputMs);
        PostMessageW(window, message, 1, 0);
    });
    return true;
}

bool StationChild::Write(std::string_view bytes) {
    if (m_input == nullptr) return false;
    DWORD written = 0;
    return WriteFile(m_input, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) != 0 &&
           written == bytes.size();
}

long StationChild::Finish(DWORD waitMs) {
    if (m_process == nullptr) return -1;
    if (WaitForSingleObject(m_process, waitMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    if (!GetExitCodeProcess(m_process, &code)) return -1;
    return static_cast<long>(code);
}

std::string StationChild::Errors() const {
    if (!m_shared) return {};
    // The reader may still be appending the last of it: what has come so far.
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->errors;
}

}  // namespace orvane::station
