// SPDX-License-Identifier: MIT
// The saved game in the browser: one window.localStorage entry holding the same text as the
// desktop store file (eng::serializeStoreText / parseStoreText), rewritten on every flush.
// Another tab of the game may write the entry too: what it wrote is read in (its `storage`
// event, and again before every save), so a save never writes over newer values.
#pragma once
#include <map>
#include <string>

#include "engine/store.h"

namespace web {

class LocalStorageStore : public eng::Store {
public:
    /// Reads the entry `key` as far as it can (eng::readStoreText): lines that cannot be read
    /// are left out, and the entry as it was is copied to `key`.unreadable-N first (an entry
    /// that is no store at all: the store starts empty); if it cannot be copied, it is never
    /// written over. A newer store's unknown lines are written back as they stand.
    explicit LocalStorageStore(std::string key);
    bool flush() override;
    /// Reads in what another tab wrote: its values win for every key this tab did not change
    /// since the last read or save.
    void syncFromStorage();

    const std::string& key() const { return key_; }
    /// Entry the unreadable text was copied to at start, or empty.
    const std::string& quarantined() const { return quarantined_; }
    /// False while the values live only in memory (no storage, storage full, or blocked).
    bool isPersistent() const { return persistent_; }

private:
    void warnOnce(const std::string& what);
    /// Writes the values to the entry; false if the browser refused.
    bool write();
    std::string key_, quarantined_;
    std::string lastText_;               // the entry as last read or written here
    std::map<std::string, Value> base_;  // the values it holds
    bool persistent_ = true, warned_ = false, blocked_ = false;
};

}  // namespace web
