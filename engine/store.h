// SPDX-License-Identifier: MIT
// Persistent key-value store: bool / integer / float by key, and flush.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class Store {
public:
    using Value = std::variant<bool, int32_t, float>;
    virtual ~Store() = default;

    /// Missing keys, and keys holding a value of another type, read false / 0 / 0.0.
    bool getBoolForKey(const std::string& key) const;
    int32_t getIntegerForKey(const std::string& key) const;
    float getFloatForKey(const std::string& key) const;
    void setBoolForKey(const std::string& key, bool v) { set(key, v); }
    void setIntegerForKey(const std::string& key, int32_t v) { set(key, v); }
    void setFloatForKey(const std::string& key, float v) { set(key, v); }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    /// True when `key` holds a bool (a value of another type counts as missing).
    bool hasBool(const std::string& key) const;
    const std::map<std::string, Value>& values() const { return values_; }

    /// Saves the changes made so far: at once, or, inside a transaction, when the outermost one
    /// ends, so that all of its changes land together. Returns false if they could not be saved.
    bool save();
    /// Makes every change so far durable before it returns; false if it could not.
    virtual bool flush() { return true; }
    /// The end of a frame: a store that writes behind the frame starts on the frame's saves.
    virtual void endFrame() {}

    /// While one lives, save() only marks the store changed; the outermost one saves it all
    /// once when it goes. Transactions nest.
    class Transaction {
    public:
        explicit Transaction(Store& s) : store_(s) { ++store_.depth_; }
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Store& store_;
    };
    /// Runs `fn` inside one transaction.
    template <class Fn>
    void batch(Fn&& fn) {
        Transaction t(*this);
        fn();
    }

    /// The process-wide store (a memory store until a platform installs another).
    static Store& instance();
    static void setInstance(std::unique_ptr<Store> s);

protected:
    /// Writes the changes out; by default it makes them durable at once.
    virtual bool commit() { return flush(); }
    void set(const std::string& key, Value v);

    std::map<std::string, Value> values_;
    /// Lines of a newer store this build does not read, written back as they stand.
    std::vector<std::string> foreign_;
    int version_ = 1;  // the version of the store read (never below this build's)

private:
    int depth_ = 0;
    bool pending_ = false;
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

/// A store text read as far as it can be.
struct StoreText {
    std::map<std::string, Store::Value> values;
    /// In a store of a newer version: the lines this build does not read, in their order.
    std::vector<std::string> foreign;
    int version = 1;
    /// Lines of a store of this version that could not be read (a bad value, an unknown type,
    /// a duplicate key, an over-long line, no end line, text after it); they are left out.
    int skipped = 0;
};
/// Longest line read, in bytes; a longer one is skipped (or, in a newer store, dropped).
constexpr size_t kMaxStoreLine = 4096;
/// Reads every line it can of `text` into `out`. False only when the text is not a store at
/// all (its first line is not "tavrin-store N").
bool readStoreText(const std::string& text, StoreText& out);
/// The text of `values`, with the lines `foreign` of a newer store (those whose key is not one
/// of `values`) kept before the end line, under the header of `version`.
std::string serializeStoreText(const std::map<std::string, Store::Value>& values,
                               const std::vector<std::string>& foreign, int version);

}  // namespace eng
