// SPDX-License-Identifier: MIT
#include "web_store.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

// 1 and *out set (malloc'd UTF-8) when the entry exists, 0 when it does not, -1 when the
// browser offers no storage (disabled, sandboxed frame, privacy mode).
// clang-format off
EM_JS(int, tavrin_ls_get, (const char* key, char** out), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        if (!p) return -1;
        stringToUTF8(v, p, n);
        HEAPU32[out >> 2] = p;
        return 1;
    } catch (e) {
        return -1;
    }
});
// clang-format on

// 1 when written; 0 on any failure (storage full or unavailable).
// clang-format off
EM_JS(int, tavrin_ls_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// Tells the grown-up, in a small notice on the page, that progress is not being saved.
// clang-format off
EM_JS(void, tavrin_storage_notice, (), {
    var n = document.getElementById("notice");
    if (!n) return;
    n.textContent = "This browser does not let Tavrin save, so progress will be lost when the page closes.";
    n.classList.add("shown");
});
// clang-format on

// Another tab wrote the entry `key`: tavrin_web_store_changed runs.
// clang-format off
EM_JS(void, tavrin_ls_watch, (const char* key), {
    var k = UTF8ToString(key);
    window.addEventListener("storage", function(e) {
        if (e.key === k || e.key === null) _tavrin_web_store_changed();
    });
});
// clang-format on

namespace web {

namespace {

// Text of the entry; 1 found, 0 missing, -1 no storage.
int readEntry(const std::string& key, std::string& text) {
    char* p = nullptr;
    int r = tavrin_ls_get(key.c_str(), &p);
    if (r == 1 && p) {
        text = p;
        std::free(p);
    }
    return r;
}

}  // namespace

LocalStorageStore::LocalStorageStore(std::string key) : key_(std::move(key)) {
    std::string text;
    int r = readEntry(key_, text);
    if (r >= 0) tavrin_ls_watch(key_.c_str());
    if (r == 0) return;  // no saved game yet
    if (r < 0) {
        persistent_ = false;
        warnOnce("this browser offers no local storage");
        return;
    }
    eng::StoreText read;
    const bool isStore = text.size() <= (size_t(16) << 20) && eng::readStoreText(text, read);
    if (isStore) {
        values_ = read.values;
        foreign_ = read.foreign;
        version_ = read.version;
        if (read.skipped == 0) {
            lastText_ = text;
            base_ = values_;
            return;
        }
    } else {
        values_.clear();
    }
    // A copy of the entry as it was; the lines that could be read are kept (and saved now).
    for (int n = 1; n < 1000; ++n) {
        std::string aside = key_ + ".unreadable-" + std::to_string(n);
        std::string existing;
        int taken = readEntry(aside, existing);
        if (taken == 1) continue;  // an older copy: try the next name
        if (taken < 0) break;
        if (tavrin_ls_set(aside.c_str(), text.c_str()) == 1) {
            quarantined_ = aside;
            if (isStore) {
                std::fprintf(stderr,
                             "tavrin: %d line%s of the saved game \"%s\" could not be read and %s left out; "
                             "the entry as it was is kept as \"%s\"\n",
                             read.skipped, read.skipped == 1 ? "" : "s", key_.c_str(),
                             read.skipped == 1 ? "is" : "are", aside.c_str());
                write();  // the lines read, in place of the entry kept aside
            } else {
                std::fprintf(
                    stderr,
                    "tavrin: cannot read the saved game \"%s\"; kept it as \"%s\" and starting afresh\n",
                    key_.c_str(), aside.c_str());
            }
            return;
        }
        break;
    }
    // It could not be kept aside: never write over it.
    blocked_ = true;
    persistent_ = false;
    warned_ = true;
    tavrin_storage_notice();
    std::fprintf(stderr,
                 "tavrin: cannot read the saved game \"%s\" and cannot keep a copy of it; keeping the game "
                 "state in memory\n",
                 key_.c_str());
}

void LocalStorageStore::warnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    tavrin_storage_notice();
    std::fprintf(stderr, "tavrin: cannot save the game (%s); keeping the game state in memory\n",
                 what.c_str());
}

void LocalStorageStore::syncFromStorage() {
    if (blocked_) return;
    std::string text;
    if (readEntry(key_, text) != 1 || text == lastText_) return;
    eng::StoreText read;
    if (!eng::readStoreText(text, read)) return;  // not ours to read: the next save replaces it
    std::map<std::string, Value>& theirs = read.values;
    foreign_ = std::move(read.foreign);
    version_ = std::max(version_, read.version);
    std::map<std::string, Value> merged = theirs;
    auto changedHere = [this](const std::string& k) {
        auto mine = values_.find(k), was = base_.find(k);
        if (mine == values_.end() || was == base_.end())
            return (mine == values_.end()) != (was == base_.end());
        return mine->second != was->second;
    };
    for (const auto& [k, v] : values_)
        if (changedHere(k) || !theirs.count(k)) merged[k] = v;  // a line theirs lacks is not a removal
    for (const auto& [k, v] : base_)
        if (!values_.count(k)) merged.erase(k);  // removed here
    values_ = std::move(merged);
    base_ = std::move(theirs);
    lastText_ = text;
}

bool LocalStorageStore::flush() {
    if (blocked_) return false;
    if (values_ == base_ && persistent_) return true;  // nothing changed here since the last read or save
    syncFromStorage();
    return write();
}

bool LocalStorageStore::write() {
    const std::string text = eng::serializeStoreText(values_, foreign_, version_);
    if (tavrin_ls_set(key_.c_str(), text.c_str()) != 1) {
        persistent_ = false;
        warnOnce("the browser refused to store it");
        return false;
    }
    persistent_ = true;
    lastText_ = text;
    base_ = values_;
    return true;
}

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void tavrin_web_store_changed() {
    if (auto* s = dynamic_cast<web::LocalStorageStore*>(&eng::Store::instance())) s->syncFromStorage();
}
