// SPDX-License-Identifier: MIT
// Persistent key-value store: bool / integer / float by key, and flush.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace eng {

class Store {
public:
    using Value = std::variant<bool, int32_t, float>;
    virtual ~Store() = default;

    /// Missing keys (or keys of another type) read false / 0 / 0.0.
    bool getBoolForKey(const std::string& key) const;
    int32_t getIntegerForKey(const std::string& key) const;
    float getFloatForKey(const std::string& key) const;
    void setBoolForKey(const std::string& key, bool v) { values_[key] = v; }
    void setIntegerForKey(const std::string& key, int32_t v) { values_[key] = v; }
    void setFloatForKey(const std::string& key, float v) { values_[key] = v; }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    const std::map<std::string, Value>& values() const { return values_; }
    /// Makes every change so far durable; returns false if it could not.
    virtual bool flush() { return true; }

    /// The process-wide store (a memory store until a platform installs another).
    static Store& instance();
    static void setInstance(std::unique_ptr<Store> s);

protected:
    std::map<std::string, Value> values_;
};

/// Keeps values in memory only.
class MemoryStore : public Store {};

/// Keeps values in DIR/store. Every flush writes DIR/store.tmp, fsyncs it, renames it over
/// DIR/store and fsyncs DIR, so a crash leaves the old or the new file, never a torn one.
/// A file that cannot be read is renamed to DIR/store.unreadable-N and the store starts empty.
/// If DIR cannot be written, values live in memory and one line on stderr says so.
class FileStore : public Store {
public:
    explicit FileStore(std::string dir);
    bool flush() override;
    const std::string& path() const { return path_; }
    /// Name the unreadable file was moved to at open, or empty.
    const std::string& quarantined() const { return quarantined_; }
    bool isPersistent() const { return persistent_; }

    /// Text form of the values (the file's content) and its parser; false on any fault.
    static std::string serialize(const std::map<std::string, Value>& values);
    static bool parse(const std::string& text, std::map<std::string, Value>& out);

private:
    void warnOnce(const std::string& what);
    std::string dir_, path_, quarantined_;
    bool persistent_ = true, warned_ = false;
    bool blocked_ = false;  // an unreadable file could not be moved aside: never write over it
};

}  // namespace eng
