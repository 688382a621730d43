// SPDX-License-Identifier: MIT
#include "file_store.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace posix {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Whole file into `text`; false with `err` set on failure.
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

FileStore::FileStore(std::string dir) : dir_(std::move(dir)) {
    if (dir_.empty()) dir_ = ".";
    path_ = dir_ + "/store";
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);  // a failure shows at the first flush

    std::string text;
    int err = 0;
    if (readFile(path_, text, err)) {
        if (eng::parseStoreText(text, values_)) {
            onDisk_ = std::move(text);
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

void FileStore::warnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    std::fprintf(stderr, "tavrin: cannot save to %s (%s); keeping the game state in memory\n", dir_.c_str(),
                 what.c_str());
}

bool FileStore::flush() {
    if (blocked_) return false;
    const std::string data = eng::serializeStoreText(values_);
    if (persistent_ && onDisk_ == data) return true;  // the file holds this already

    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec || !save(data)) {
        persistent_ = false;
        warnOnce(ec ? ec.message() : errnoText(errno));
        return false;
    }
    onDisk_ = data;
    persistent_ = true;
    return true;
}

bool FileStore::save(const std::string& data) {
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
