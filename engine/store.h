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

/// The saved game as text (what a store file holds):
///   tavrin-store 1 / "b|i|f KEY VALUE" lines sorted by key / end
/// Keys are percent-encoded for '%', space and control characters; floats have 9 significant
/// digits, so they read back bit for bit.
std::string serializeStoreText(const std::map<std::string, Store::Value>& values);
/// Parses what serializeStoreText writes into `out`; false (leaving `out` as it was) on any
/// fault: a line out of the format, a duplicate key, no end line, anything after it.
bool parseStoreText(const std::string& text, std::map<std::string, Store::Value>& out);

}  // namespace eng
