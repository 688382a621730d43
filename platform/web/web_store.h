// SPDX-License-Identifier: MIT
// The saved game in the browser: one window.localStorage entry holding the same text as the
// desktop store file (eng::serializeStoreText / parseStoreText), rewritten on every flush.
#pragma once
#include <string>

#include "engine/store.h"

namespace web {

class LocalStorageStore : public eng::Store {
public:
    /// Reads the entry `key`. An entry that cannot be parsed is copied to `key`.unreadable-N
    /// and the store starts empty; if it cannot be copied, it is never written over.
    explicit LocalStorageStore(std::string key);
    bool flush() override;

    const std::string& key() const { return key_; }
    /// Entry the unreadable text was copied to at start, or empty.
    const std::string& quarantined() const { return quarantined_; }
    /// False while the values live only in memory (no storage, storage full, or blocked).
    bool isPersistent() const { return persistent_; }

private:
    void warnOnce(const std::string& what);
    std::string key_, quarantined_;
    bool persistent_ = true, warned_ = false, blocked_ = false;
};

}  // namespace web
