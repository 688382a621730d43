// SPDX-License-Identifier: MIT
// Where asset files are found, and the one reader every engine file goes through.
//
// A name such as "PLAY.png" is looked up along a search path: the layers in order (a language
// folder "lang/es", a currency folder "currency/EUR"), then the base folder. Lookups are cached
// until the root, the layers or the reader change (or refresh() is called), so the same file is
// not looked for twice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::assets {

/// Reads the game's files by plain name along a search path. A platform supplies one
/// (platform::Services::assets); without one the engine uses folderReader() on root().
class Reader {
public:
    virtual ~Reader() = default;
    /// Full path of `name` in the first layer that has it, or in the base folder; empty when
    /// none has it or the name is not plain (".." or absolute).
    virtual std::string locate(const std::string& name) = 0;
    /// The whole file (its first `limit` bytes when limit > 0); false when missing or unreadable.
    virtual bool read(const std::string& name, std::vector<uint8_t>& out, size_t limit = 0);
    /// Layer folders searched before the base folder, relative to it, first first.
    virtual void setLayers(std::vector<std::string> layers) = 0;
    virtual const std::vector<std::string>& layers() const = 0;
    /// Forgets cached lookups (files were added or removed).
    virtual void refresh() = 0;
};

/// A reader of the folder `root()` names at each lookup (the default reader).
std::unique_ptr<Reader> folderReader();

/// Installs the reader (null: the default folder reader). Forgets every cached lookup.
void setReader(std::unique_ptr<Reader> reader);
Reader& reader();

/// Base folder searched for assets by plain file name.
void setRoot(const std::string& dir);
const std::string& root();
/// The current reader's layers (see Reader::setLayers).
void setLayers(std::vector<std::string> layers);
/// Forgets cached lookups of the current reader.
void refresh();
/// Goes up whenever the root, the layers or the reader change or refresh() is called: a cache
/// of things made from files keeps the value it was made at and drops them when it differs.
unsigned generation();

/// Full path of an asset name along the search path; empty when no folder has it. Names with
/// ".." or an absolute path are refused (empty).
std::string fullPath(const std::string& name);
/// The whole asset file (see Reader::read).
bool read(const std::string& name, std::vector<uint8_t>& out, size_t limit = 0);
/// The whole asset file as text; empty when missing.
std::string readText(const std::string& name);
/// The whole file at `path` (a path located above) in one read; false when it cannot be read.
bool readPath(const std::string& path, std::vector<uint8_t>& out, size_t limit = 0);

/// Finds the asset folder: $TAVRIN_ASSETS, <exe>/assets, <exe>/../share/tavrin/assets, the
/// source tree. `exePath` is the program's path as the platform knows it (a bare name or
/// empty skips the two beside it). Returns false if none exists.
bool locateDefault(const std::string& exePath);

/// Whether the files of a screen are at hand; `screenType` is the screen class's name as
/// typeid gives it. A platform that downloads assets in the background sets a check (and shows
/// its own waiting picture while it says no); without one every screen is ready.
void setScreenReadyCheck(std::function<bool(const char* screenType)> check);
bool screenReady(const char* screenType);

}  // namespace eng::assets
