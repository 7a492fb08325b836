// The record file on POSIX: O_APPEND, flock around each line, fsync before the lock goes.
// Opened without following a link and without waiting, and used only when it is a regular
// file that no other user could have planted.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/cli/record_file.h"
#include "tools/cli/record_safety.h"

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

// The folders of `path` that are symbolic links, with their owners (each prefix looked at
// without following its last part; a relative path is taken from the working folder).
std::vector<RecordPathFacts::Link> LinksOnTheWay(const std::string& path) {
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return {};
        whole = std::string(cwd) + "/" + whole;
    }
    std::vector<RecordPathFacts::Link> links;
    for (size_t slash = whole.find('/', 1); slash != std::string::npos;
         slash = whole.find('/', slash + 1)) {
        const std::string prefix = whole.substr(0, slash);
        struct stat st {};
        if (::lstat(prefix.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            links.push_back({prefix, static_cast<uint32_t>(st.st_uid)});
        }
    }
    return links;
}

// Why an opened record must not be used (RecordPathRefusal, from what the system says of the
// file and its folder; the path to it is looked at before the open); empty when it may be used.
std::string RecordFileRefusal(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::string("cannot look at it: ") + std::generic_category().message(errno);
    }
    RecordPathFacts facts;
    facts.ourUid = static_cast<uint32_t>(::geteuid());
    facts.regular = S_ISREG(st.st_mode);
    facts.fileUid = static_cast<uint32_t>(st.st_uid);
    facts.fileMode = static_cast<uint32_t>(st.st_mode & 07777);
    facts.fileLinks = static_cast<uint32_t>(st.st_nlink);
    const std::string folder = path.find('/') == std::string::npos
                                   ? "."
                                   : (path.rfind('/') == 0 ? "/" : path.substr(0, path.rfind('/')));
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) == 0) {
        facts.folderUid = static_cast<uint32_t>(dir.st_uid);
        facts.folderSticky = (dir.st_mode & S_ISVTX) != 0;
        facts.folderWorldWritable = (dir.st_mode & S_IWOTH) != 0;
    }
    // (The links on the way were looked at before the open.)
    const std::string refusal = RecordPathRefusal(facts);
    return refusal.empty() ? "" : "it " + refusal;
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
    // A link of another user on the way is refused before anything is created through it.
    RecordPathFacts way;
    way.ourUid = static_cast<uint32_t>(::geteuid());
    way.fileUid = way.ourUid;
    way.linksOnTheWay = LinksOnTheWay(path);
    if (const std::string refusal = RecordPathRefusal(way); !refusal.empty()) {
        error = "it " + refusal;
        return false;
    }
    // No link is followed (one planted in a shared folder must not redirect the record), and
    // the open never waits (a fifo with no reader would hold it forever).
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW |
                              O_NONBLOCK,
                          0644);
    if (fd < 0) {
        const int code = errno;
        struct stat st {};
        if (code == ELOOP || (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))) {
            error = "it is a symbolic link; give the file it points to";
        } else if (code == ENXIO) {
            error = "it is not a regular file (a fifo or a socket)";
        } else {
            error = std::string("cannot open it: ") + std::generic_category().message(code);
        }
        return false;
    }
    std::string refused = RecordFileRefusal(fd, path);
    if (refused.empty() && !LockExclusive(fd, refused)) {
        // refused holds the lock's reason
    }
    if (!refused.empty()) {
        error = refused;
        ::close(fd);
        return false;
    }
    ::flock(fd, LOCK_UN);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_os->fd = fd;
    return true;
}

bool RecordFile::Append(const std::string& line, std::string& error) {
    if (m_os->fd < 0) {
        error = "it is not open";
        return false;
    }
    if (!LockExclusive(m_os->fd, error)) return false;
    // Where the file ends before the line: a line that does not go in whole is cut off again,
    // so that a reader never finds half a line.
    struct stat before {};
    const bool sized = ::fstat(m_os->fd, &before) == 0;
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
    if (!ok && written > 0 && sized) {
        [[maybe_unused]] const int cut = ::ftruncate(m_os->fd, before.st_size);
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
