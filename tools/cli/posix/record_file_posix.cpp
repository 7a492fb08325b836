// The record file on POSIX: O_APPEND, flock around each line, fsync before the lock goes.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>

#include "tools/cli/record_file.h"

namespace orvane::cli {
namespace {

// An exclusive lock, waiting for another orvanectl's line to be written (a few milliseconds at
// most) but not forever: a lock held for longer is reported.
bool LockExclusive(int fd, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = std::string("cannot lock it: ") + std::generic_category().message(errno);
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error = "cannot lock it: another program has held its lock for 10 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

struct RecordFile::OsState {
    int fd = -1;
};

RecordFile::RecordFile() : m_os(std::make_unique<OsState>()) {}

RecordFile::~RecordFile() {
    if (m_os->fd >= 0) ::close(m_os->fd);
}

bool RecordFile::Open(const std::string& path, std::string& error) {
    m_path = path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        error = std::string("cannot open it: ") + std::generic_category().message(errno);
        return false;
    }
    if (!LockExclusive(fd, error)) {
        ::close(fd);
        return false;
    }
    ::flock(fd, LOCK_UN);
    m_os->fd = fd;
    return true;
}

bool RecordFile::Append(const std::string& line, std::string& error) {
    if (m_os->fd < 0) {
        error = "it is not open";
        return false;
    }
    if (!LockExclusive(m_os->fd, error)) return false;
    const std::string whole = line + "\n";
    size_t written = 0;
    bool ok = true;
    while (written < whole.size()) {
        const ssize_t n = ::write(m_os->fd, whole.data() + written, whole.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("cannot write it: ") + std::generic_category().message(errno);
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (ok && ::fsync(m_os->fd) != 0) {
        error = std::string("cannot flush it to the disk: ") + std::generic_category().message(errno);
        ok = false;
    }
    ::flock(m_os->fd, LOCK_UN);
    return ok;
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? name : "";
}

}  // namespace orvane::cli
