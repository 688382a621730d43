// SPDX-License-Identifier: MIT
#include "file_store.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace posix {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Largest store file read; a bigger one is not a saved game of this game.
constexpr size_t kMaxFile = size_t(16) << 20;

// Whole file into `text`; false with `err` set on failure (EFBIG: over kMaxFile).
bool readFile(const std::string& path, std::string& text, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return err = errno, false;
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
        if (text.size() > kMaxFile) {
            err = EFBIG;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += size_t(n);
    }
    return true;
}

// fsync of a folder, so a rename in it is durable. Filesystems that cannot sync a folder
// (EINVAL) are taken as they are.
bool syncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL) return errno = err, false;
    return true;
}

// True when link() cannot work here at all: the file system has no hard links, or `path`
// is a folder.
bool noHardLinks(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK; }

// Moves `path` to the first free `path.unreadable-N` without ever replacing a file there.
// Only a taken name moves on to the next number; any other failure stops at once. Returns
// the new name, or empty with `err` set.
std::string moveAside(const std::string& path, int& err) {
    for (int n = 1; n < 1000000; ++n) {
        std::string target = path + ".unreadable-" + std::to_string(n);
        // link() refuses an existing target, so a file already kept aside is never replaced.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());  // if this fails, the old name is replaced at the next save,
            return target;           // and the content stays under the new one
        }
        if (errno == EEXIST) continue;
        if (!noHardLinks(errno)) return err = errno, std::string();
        // Rename into a name that is free now.
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return err = errno, std::string();
        if (::rename(path.c_str(), target.c_str()) == 0) return target;
        err = errno;
        return {};
    }
    err = EEXIST;
    return {};
}

// Keeps a copy of `path` (whose content is `text`) at the first free `path.unreadable-N`,
// never replacing a file there: a second link to it where the file system has them, else a
// copy. Returns the name, or empty with `err` set.
std::string keepAside(const std::string& path, const std::string& text, int& err) {
    for (int n = 1; n < 1000000; ++n) {
        std::string target = path + ".unreadable-" + std::to_string(n);
        if (::link(path.c_str(), target.c_str()) == 0) return target;
        if (errno == EEXIST) continue;
        if (!noHardLinks(errno)) return err = errno, std::string();
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return err = errno, std::string();
        bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
        err = errno;
        if (::close(fd) != 0) ok = false;
        if (ok) return target;
        ::unlink(target.c_str());
        return {};
    }
    err = EEXIST;
    return {};
}

// --- signals ---------------------------------------------------------------------------------

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> gSignalPipe{-1};  // the writer's wake-up pipe while signals are caught
struct sigaction gPrevious[3];

int signalSlot(int sig) {
    for (int i = 0; i < 3; ++i)
        if (kSignals[i] == sig) return i;
    return -1;
}

void onSignal(int sig) {
    const int saved = errno;
    const int fd = gSignalPipe.load();
    const char c = char(sig);
    if (fd >= 0 && ::write(fd, &c, 1) < 0) {
    }
    errno = saved;
}

// A new, empty temporary file for `tmp`, opened for writing. Whatever stood at `tmp` (a file
// left by a crash, a link, a folder) is never followed or written into: a stale entry is
// removed first, and the file is created exclusively. If `tmp` cannot be cleared (a folder
// with something in it), a fresh name beside it is used. Returns the descriptor and sets
// `used` to the name, or -1 with errno set.
int createTemp(const std::string& tmp, std::string& used) {
    if (::unlink(tmp.c_str()) != 0 && (errno == EISDIR || errno == EPERM)) ::rmdir(tmp.c_str());
    used = tmp;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
    std::string pattern = tmp + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkstemp(name.data());  // O_CREAT | O_EXCL, mode 0600
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fchmod(fd, 0644);
    used = name.data();
    return fd;
}

}  // namespace

struct FileStore::Writer {
    std::thread thread;
    std::mutex m;
    std::condition_variable written;
    std::optional<std::string> staged;  // the latest text handed over, not yet taken
    uint64_t handed = 0, done = 0;      // texts handed over / written (or superseded)
    bool ok = true, stop = false, signals = false;
    int wake[2] = {-1, -1};

    void poke(char c) {
        while (::write(wake[1], &c, 1) < 0 && errno == EINTR) {
        }
    }
};

FileStore::FileStore(std::string dir) : dir_(std::move(dir)) {
    if (dir_.empty()) dir_ = ".";
    path_ = dir_ + "/store";
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);  // a failure shows at the first flush

    std::string text;
    int err = 0;
    if (readFile(path_, text, err)) {
        eng::StoreText read;
        if (eng::readStoreText(text, read)) {
            values_ = std::move(read.values);
            foreign_ = std::move(read.foreign);
            version_ = read.version;
            if (read.skipped == 0) {
                onDisk_ = std::move(text);
                return;
            }
            // Some lines cannot be read: keep the file as it was, and the rest of the game.
            quarantined_ = keepAside(path_, text, err);
            if (!quarantined_.empty()) {
                syncDir(dir_);
                std::fprintf(stderr,
                             "tavrin: %d line%s of the saved game %s could not be read and %s left out; "
                             "the file as it was is kept as %s\n",
                             read.skipped, read.skipped == 1 ? "" : "s", path_.c_str(),
                             read.skipped == 1 ? "is" : "are", quarantined_.c_str());
                writeOut(this->text());
                return;
            }
            blocked_ = true;
            persistent_ = false;
            warned_ = true;
            std::fprintf(stderr,
                         "tavrin: %d line%s of the saved game %s could not be read and it cannot be kept "
                         "aside (%s); keeping the game state in memory\n",
                         read.skipped, read.skipped == 1 ? "" : "s", path_.c_str(), errnoText(err).c_str());
            return;
        }
    } else if (err == ENOENT || err == ENOTDIR) {
        return;  // no saved game yet
    }

    values_.clear();
    quarantined_ = moveAside(path_, err);
    if (!quarantined_.empty()) {
        syncDir(dir_);
        std::fprintf(stderr, "tavrin: cannot read the saved game %s; moved it to %s and starting afresh\n",
                     path_.c_str(), quarantined_.c_str());
        return;
    }
    // It could not be kept aside: never write over it.
    blocked_ = true;
    persistent_ = false;
    warned_ = true;
    std::fprintf(stderr,
                 "tavrin: cannot read the saved game %s and cannot move it aside (%s); keeping the game "
                 "state in memory\n",
                 path_.c_str(), errnoText(err).c_str());
}

FileStore::~FileStore() {
    if (!writer_) return;
    if (dirty_) stage();
    {
        std::lock_guard<std::mutex> lock(writer_->m);
        writer_->stop = true;
    }
    writer_->poke('q');
    writer_->thread.join();  // a signal meanwhile still waits for the last write
    if (writer_->signals) {
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
        gSignalPipe = -1;
        // One that came after the writer's last look: it takes its own action now.
        char got[64];
        for (ssize_t n; (n = ::read(writer_->wake[0], got, sizeof got)) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                if (signalSlot(got[i]) >= 0) ::raise(got[i]);
    }
    ::close(writer_->wake[0]);
    ::close(writer_->wake[1]);
}

void FileStore::warnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    std::fprintf(stderr, "tavrin: cannot save to %s (%s); keeping the game state in memory\n", dir_.c_str(),
                 what.c_str());
}

void FileStore::writeBehind() {
    if (writer_) return;
    auto w = std::make_unique<Writer>();
    if (::pipe2(w->wake, O_CLOEXEC | O_NONBLOCK) != 0) return;  // saves stay synchronous
    writer_ = std::move(w);
    Writer* w_ = writer_.get();
    writer_->thread = std::thread([this, w_] {
        for (;;) {
            pollfd p{w_->wake[0], POLLIN, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
            char got[64];
            ssize_t n = ::read(w_->wake[0], got, sizeof got);
            int sig = 0;
            for (ssize_t i = 0; i < n; ++i)
                if (got[i] > 0 && got[i] < 64 && signalSlot(got[i]) >= 0) sig = got[i];
            std::optional<std::string> data;
            uint64_t upTo = 0;
            bool stop = false;
            {
                std::lock_guard<std::mutex> lock(w_->m);
                data.swap(w_->staged);
                upTo = w_->handed;
                stop = w_->stop;
            }
            if (data) {
                const bool ok = writeOut(*data);
                std::lock_guard<std::mutex> lock(w_->m);
                w_->ok = ok;
                w_->done = upTo;
            }
            w_->written.notify_all();
            if (sig) {
                // Written out: now the signal does what it did before.
                ::sigaction(sig, &gPrevious[signalSlot(sig)], nullptr);
                ::raise(sig);
            }
            if (stop) {
                std::lock_guard<std::mutex> lock(w_->m);
                if (!w_->staged) break;
            }
        }
    });
}

void FileStore::catchSignals() {
    if (!writer_ || writer_->signals) return;
    writer_->signals = true;
    gSignalPipe = writer_->wake[1];
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        ::sigaction(kSignals[i], nullptr, &gPrevious[i]);
        if (gPrevious[i].sa_handler == SIG_IGN) continue;  // ignored stays ignored
        ::sigaction(kSignals[i], &sa, nullptr);
    }
}

void FileStore::stage() {
    dirty_ = false;
    std::string data = text();
    {
        std::lock_guard<std::mutex> lock(writer_->m);
        writer_->staged = std::move(data);  // an older text not yet taken is superseded
        ++writer_->handed;
    }
    writer_->poke('w');
}

void FileStore::endFrame() {
    if (writer_ && dirty_) stage();
}

bool FileStore::commit() {
    if (!writer_) return writeOut(text());
    dirty_ = true;
    std::lock_guard<std::mutex> lock(writer_->m);
    return writer_->ok && !blocked_;
}

bool FileStore::flush() {
    if (!writer_) return writeOut(text());
    if (dirty_) stage();
    std::unique_lock<std::mutex> lock(writer_->m);
    writer_->written.wait(lock, [&] { return writer_->done >= writer_->handed; });
    return writer_->ok && !blocked_;
}

bool FileStore::writeOut(const std::string& data) {
    if (blocked_) return false;
    if (persistent_ && onDisk_ == data) return true;  // the file holds this already

    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec || !writeFile(data)) {
        persistent_ = false;
        warnOnce(ec ? ec.message() : errnoText(errno));
        return false;
    }
    onDisk_ = data;
    persistent_ = true;
    return true;
}

bool FileStore::writeFile(const std::string& data) {
    std::string tmp;
    int fd = createTemp(path_ + ".tmp", tmp);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = err;
        return false;
    }
    return syncDir(dir_);
}

}  // namespace posix
