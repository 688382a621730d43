// SPDX-License-Identifier: MIT
// The saved game in a folder of a POSIX file system.
#pragma once
#include <optional>
#include <string>

#include "engine/store.h"

namespace posix {

/// Keeps values in DIR/store (eng::serializeStoreText). A flush whose text equals the last one
/// saved writes nothing; any other flush writes a new DIR/store.tmp (created afresh, never
/// following or reusing what stood there), fsyncs it, renames it over DIR/store and fsyncs DIR
/// before it returns, so a crash leaves the old or the new file, never a torn one.
/// A file that cannot be read is renamed to DIR/store.unreadable-N and the store starts empty.
/// If DIR cannot be written, values live in memory and one line on stderr says so.
class FileStore : public eng::Store {
public:
    explicit FileStore(std::string dir);
    bool flush() override;
    const std::string& path() const { return path_; }
    /// Name the unreadable file was moved to at open, or empty.
    const std::string& quarantined() const { return quarantined_; }
    bool isPersistent() const { return persistent_; }

private:
    void warnOnce(const std::string& what);
    /// Writes `data` to DIR/store durably; false with errno set.
    bool save(const std::string& data);
    std::string dir_, path_, quarantined_;
    std::optional<std::string> onDisk_;  // the text DIR/store holds, as last read or saved
    bool persistent_ = true, warned_ = false;
    bool blocked_ = false;  // an unreadable file could not be moved aside: never write over it
};

}  // namespace posix
