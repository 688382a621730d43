// SPDX-License-Identifier: MIT
// The saved game in a folder of a POSIX file system.
#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "engine/store.h"

namespace posix {

/// Keeps values in DIR/store (eng::serializeStoreText). A save whose text equals the last one
/// saved writes nothing; any other save writes a new DIR/store.tmp (created afresh, never
/// following or reusing what stood there), fsyncs it, renames it over DIR/store and fsyncs DIR,
/// so a crash leaves the old or the new file, never a torn one.
/// A file that is not a store at all is renamed to DIR/store.unreadable-N and the store starts
/// empty. A store with lines that cannot be read keeps the rest: the file as it was stays as
/// DIR/store.unreadable-N and the lines read are saved at once. A store of a newer version keeps
/// the lines this build does not read and writes them back unchanged.
/// If DIR cannot be written, values live in memory and one line on stderr says so.
///
/// Saves are written before save() returns, until writeBehind(): from then on a thread of the
/// store's own does the disk work, in order, one write for all the saves of a frame (at
/// endFrame()); flush() and the destructor wait until everything is on disk.
class FileStore : public eng::Store {
public:
    explicit FileStore(std::string dir);
    ~FileStore() override;
    bool flush() override;
    void endFrame() override;
    /// Moves the disk work of later saves to the writer thread.
    void writeBehind();
    /// After writeBehind(): on SIGTERM, SIGINT or SIGHUP what was handed to the writer is
    /// written out, then the signal takes the action it had before (the default: the process
    /// ends by it). Undone by the destructor.
    void catchSignals();
    const std::string& path() const { return path_; }
    /// Name the file was kept aside as at open (unreadable, or with lines left out), or empty.
    const std::string& quarantined() const { return quarantined_; }
    bool isPersistent() const { return persistent_; }

protected:
    bool commit() override;

private:
    struct Writer;
    void warnOnce(const std::string& what);
    std::string text() const { return eng::serializeStoreText(values_, foreign_, version_); }
    /// Hands the current values to the writer.
    void stage();
    /// Makes `data` what DIR/store holds (the writer thread's work, or the caller's before
    /// writeBehind()); false if it could not.
    bool writeOut(const std::string& data);
    /// Writes `data` to DIR/store durably; false with errno set.
    bool writeFile(const std::string& data);
    std::string dir_, path_, quarantined_;
    std::optional<std::string> onDisk_;  // the text DIR/store holds, as last read or saved
    std::atomic<bool> persistent_{true};
    bool warned_ = false;
    bool blocked_ = false;  // an unreadable file could not be kept aside: never write over it
    bool dirty_ = false;    // saved since the writer was last handed the values
    std::unique_ptr<Writer> writer_;
};

}  // namespace posix
