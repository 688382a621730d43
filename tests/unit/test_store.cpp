// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/store.h"
#include "platform/posix/file_store.h"

namespace fs = std::filesystem;

namespace {

// Reads the bytes as they stand, so a comparison sees a stray newline or carriage return too. A
// file that cannot be opened reads as an empty string rather than failing here; the comparison in
// the test then fails instead.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what was in the file. The stream closes on return, so a store opened on the next line
// sees the whole text. It makes no folders: the caller creates the parent first.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives each test an empty folder of its own, so the names a store picks there (store, store.tmp,
// store.unreadable-1) depend only on what that test put in it.
class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the six X's, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/tavrin-store-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Stores that are locals of a test body are destroyed before this runs, so a write from a
    // destructor still finds its folder.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

// --- getters and the shared instance -------------------------------------------------------

TEST(Store, MissingKeyOrOtherTypeReadsZero) {
    eng::MemoryStore s;
    s.setBoolForKey("b", true);
    s.setIntegerForKey("i", 7);
    s.setFloatForKey("f", 2.5f);
    EXPECT_TRUE(s.getBoolForKey("b"));
    EXPECT_EQ(s.getIntegerForKey("i"), 7);
    EXPECT_EQ(s.getFloatForKey("f"), 2.5f);
    // Getters do not convert: the integer 7 does not read as true, nor 2.5 as the integer 2. A key
    // of another type gives the same zero as a key that is not there.
    for (const char* k : {"i", "f", "nothing"}) EXPECT_FALSE(s.getBoolForKey(k)) << k;
    for (const char* k : {"b", "f", "nothing"}) EXPECT_EQ(s.getIntegerForKey(k), 0) << k;
    for (const char* k : {"b", "i", "nothing"}) EXPECT_EQ(s.getFloatForKey(k), 0.0f) << k;
    // A key written with another type takes that type.
    s.setIntegerForKey("b", 3);
    // The stored 3 is an integer now, so the bool getter gives false although 3 is not zero; the
    // old true is gone.
    EXPECT_FALSE(s.getBoolForKey("b"));
    EXPECT_EQ(s.getIntegerForKey("b"), 3);
}

TEST(Store, InstanceDefaultsToMemoryAndNullRestoresIt) {
    // Starts from the default store whatever an earlier test installed; the same call near the end
    // keeps this test's store from reaching the next one.
    eng::Store::setInstance(nullptr);
    eng::Store::instance().setIntegerForKey("k", 1);
    EXPECT_TRUE(eng::Store::instance().flush());
    EXPECT_NE(dynamic_cast<eng::MemoryStore*>(&eng::Store::instance()), nullptr);
    auto mine = std::make_unique<eng::MemoryStore>();
    // Taken before the move, which leaves mine empty. Only the address is used, to tell which
    // store is installed.
    eng::Store* raw = mine.get();
    eng::Store::setInstance(std::move(mine));
    EXPECT_EQ(&eng::Store::instance(), raw);
    // Installing a store carries no values over: k was set in the one before it.
    EXPECT_FALSE(eng::Store::instance().has("k"));
    eng::Store::setInstance(nullptr);
    EXPECT_NE(&eng::Store::instance(), raw);
}

// --- the text format -----------------------------------------------------------------------

TEST(StoreFormat, EveryTypeAndAwkwardValuesRoundTrip) {
    const float fmax = std::numeric_limits<float>::max();
    // The smallest float above zero. A parser that took a subnormal result for a range error would
    // lose it.
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Picked at the edges of each type. INT32_MIN is one further from zero than INT32_MAX, so its
    // digits cannot be read as a positive int32 and negated after. 16777217 is 2^24 + 1, which a
    // float cannot hold: the literal is already 16777216 before it is written.
    std::map<std::string, eng::Store::Value> values = {
        {"isMusicOn", true},
        {"password_reset", false},
        {"Current_Balence", int32_t(2100)},
        {"neg", int32_t(-45)},
        {"imin", INT32_MIN},
        {"imax", INT32_MAX},
        {"AdScaleRatio", 0.92f},
        {"third", 1.0f / 3.0f},
        {"fmax", fmax},
        {"fmin", -fmax},
        {"tiny", tiny},
        {"normmin", std::numeric_limits<float>::min()},
        {"zero", 0.0f},
        {"negzero", -0.0f},
        {"inf", INFINITY},
        {"ninf", -INFINITY},
        {"big", 16777217.0f},
        {"", int32_t(5)},
    };
    std::string text = eng::serializeStoreText(values);
    std::map<std::string, eng::Store::Value> back;
    ASSERT_TRUE(eng::parseStoreText(text, back)) << text;
    ASSERT_EQ(back.size(), values.size());
    for (const auto& [key, v] : values) {
        ASSERT_TRUE(back.count(key)) << key;
        // The type has to match before the value is read: std::get throws on another alternative,
        // and the ASSERT ends the test first.
        ASSERT_EQ(back[key].index(), v.index()) << key;
        if (const float* f = std::get_if<float>(&v)) {
            float g = std::get<float>(back[key]);
            // Compares bits, because == calls 0.0 and -0.0 equal and would miss a lost sign.
            EXPECT_EQ(std::memcmp(f, &g, sizeof g), 0) << key << ": " << *f << " came back as " << g;
        } else {
            EXPECT_EQ(back[key], v) << key;
        }
    }

    // Kept out of the table above because only being a NaN has to survive the text, not the exact
    // bits that memcmp would compare.
    std::map<std::string, eng::Store::Value> nan = {{"n", std::numeric_limits<float>::quiet_NaN()}};
    ASSERT_TRUE(eng::parseStoreText(eng::serializeStoreText(nan), back));
    EXPECT_TRUE(std::isnan(std::get<float>(back["n"])));
}

TEST(StoreFormat, FileLooksAsDocumented) {
    std::map<std::string, eng::Store::Value> values = {
        {"isMusicOn", true}, {"Current_Balence", int32_t(300)}, {"AdScaleRatio", 0.92f}};
    // Lines follow the map's byte order, capitals before small letters, hence A, C, i. Nine
    // significant digits are enough to bring any float back exactly, so 0.92f is written as
    // 0.920000017, the value it really holds.
    EXPECT_EQ(eng::serializeStoreText(values),
              "tavrin-store 1\n"
              "f AdScaleRatio 0.920000017\n"
              "i Current_Balence 300\n"
              "b isMusicOn 1\n"
              "end\n");
}

TEST(StoreFormat, KeysAreEncoded) {
    struct Case {
        std::string key, written;
    };
    // Space, percent and control characters turn into % and two hex digits; the bytes of other
    // scripts stay as they are. The percent sign itself must be escaped: the key %20 is written
    // %2520, or it would come back as a space. The NUL case gives its length, 5, because the
    // literal would otherwise end at the NUL.
    for (const Case& c :
         {Case{"with space", "with%20space"}, Case{"50%", "50%25"}, Case{"tab\there", "tab%09here"},
          Case{"new\nline", "new%0Aline"}, Case{"cr\r", "cr%0D"}, Case{"del\x7f", "del%7F"},
          Case{std::string("nul\0x", 5), "nul%00x"}, Case{"ключ €", "ключ%20€"}, Case{"%20", "%2520"}}) {
        std::map<std::string, eng::Store::Value> values = {{c.key, int32_t(1)}};
        std::string text = eng::serializeStoreText(values);
        // The newline in front and the value behind make this match the whole line, not a part of
        // a longer key.
        EXPECT_NE(text.find("\ni " + c.written + " 1\n"), std::string::npos) << text;
        std::map<std::string, eng::Store::Value> back;
        ASSERT_TRUE(eng::parseStoreText(text, back)) << text;
        EXPECT_EQ(back.begin()->first, c.key);
    }
    // Lower-case hex is read as well.
    std::map<std::string, eng::Store::Value> back;
    ASSERT_TRUE(eng::parseStoreText("tavrin-store 1\ni a%2fb 1\nend\n", back));
    // %2f is 2 * 16 + 15 = 47, the slash.
    EXPECT_TRUE(back.count("a/b"));
}

// The strict reader takes all of a text or none of it. Each case holds a fault that must refuse
// the whole text, even where a good line stands before it.
TEST(StoreFormat, StrictParserRefusesEveryFault) {
    const std::string head = "tavrin-store 1\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // The numbers sit just past the limits: 2147483648 is INT32_MAX + 1, and 1e39 is above the
    // largest float, about 3.4e38. Keys are compared after decoding and whatever their type: %61
    // is the letter a, so it repeats the line before it, and b a 0 repeats i a 1.
    const Case cases[] = {
        {"empty file", ""},
        {"header only", head},
        {"no trailer", head + "i a 1\n"},
        {"trailer cut short", head + "i a 1\nen"},
        {"wrong header", "tavrin-store\ni a 1\nend\n"},
        {"future version", "tavrin-store 2\nend\n"},
        {"text after the trailer", head + "end\ni a 1\n"},
        {"blank line after the trailer", head + "end\n\n"},
        {"blank line", head + "\nend\n"},
        {"unknown type", head + "s a hello\nend\n"},
        {"type word", head + "int a 1\nend\n"},
        {"missing value", head + "i a\nend\n"},
        {"missing key and value", head + "i\nend\n"},
        {"raw space in key", head + "i a b 1\nend\n"},
        {"raw tab in key", head + "i a\tb 1\nend\n"},
        {"bool 2", head + "b a 2\nend\n"},
        {"bool word", head + "b a true\nend\n"},
        {"int overflow", head + "i a 2147483648\nend\n"},
        {"int underflow", head + "i a -2147483649\nend\n"},
        {"int with plus", head + "i a +1\nend\n"},
        {"int with fraction", head + "i a 1.5\nend\n"},
        {"int empty minus", head + "i a -\nend\n"},
        {"float garbage", head + "f a 1.2.3\nend\n"},
        {"float with comma", head + "f a 0,5\nend\n"},
        {"float hex", head + "f a 0x1p3\nend\n"},
        {"float out of range", head + "f a 1e39\nend\n"},
        {"trailing blank", head + "i a 1 \nend\n"},
        {"carriage return", head + "i a 1\r\nend\n"},
        {"cut escape", head + "i a% 1\nend\n"},
        {"short escape", head + "i a%4 1\nend\n"},
        {"bad escape", head + "i a%zz 1\nend\n"},
        {"duplicate key", head + "i a 1\nb a 0\nend\n"},
        {"duplicate through escape", head + "i a 1\ni %61 2\nend\n"},
    };
    for (const Case& c : cases) {
        // Holds an entry beforehand, so a failed parse that emptied the map or added the lines it
        // had read would show.
        std::map<std::string, eng::Store::Value> out = {{"kept", true}};
        EXPECT_FALSE(eng::parseStoreText(c.text, out)) << c.what;
        EXPECT_EQ(out.size(), 1u) << c.what << ": output changed on failure";
    }
    std::map<std::string, eng::Store::Value> out;
    // A store without values is valid: the header and the end line are all it needs.
    EXPECT_TRUE(eng::parseStoreText(head + "end\n", out));
    EXPECT_TRUE(eng::parseStoreText(head + "i a 1\nend", out));  // last line end may lack its newline
}

// --- the file store ------------------------------------------------------------------------

TEST_F(FileStoreTest, ValuesSurviveAReopen) {
    {
        // The block closes this store before the next one opens, so what is read below comes from
        // the file and not from memory.
        posix::FileStore s(dir.string());
        EXPECT_TRUE(s.values().empty());
        EXPECT_TRUE(s.quarantined().empty());
        s.setBoolForKey("isSoundOn", false);
        s.setIntegerForKey("Pssword_1", 0);
        s.setIntegerForKey("Current_Balence", 2500);
        s.setFloatForKey("AdScaleRatio", 0.92f);
        ASSERT_TRUE(s.flush());
        EXPECT_TRUE(s.isPersistent());
        EXPECT_EQ(s.path(), (dir / "store").string());
    }
    posix::FileStore s(dir.string());
    // false and 0 are also what a missing key reads as, so only has() shows that these two were
    // really saved.
    EXPECT_TRUE(s.has("isSoundOn"));
    EXPECT_FALSE(s.getBoolForKey("isSoundOn"));
    EXPECT_TRUE(s.has("Pssword_1"));
    EXPECT_EQ(s.getIntegerForKey("Current_Balence"), 2500);
    EXPECT_EQ(s.getFloatForKey("AdScaleRatio"), 0.92f);
    // A finished save leaves no temporary file next to the store.
    EXPECT_FALSE(fs::exists(dir / "store.tmp"));
}

TEST_F(FileStoreTest, CreatesMissingFolders) {
    // None of the three levels exists yet, so making only the last folder would fail.
    fs::path deep = dir / "a" / "b" / "c";
    posix::FileStore s(deep.string());
    s.setIntegerForKey("k", 1);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(posix::FileStore(deep.string()).getIntegerForKey("k"), 1);
}

TEST_F(FileStoreTest, UnflushedChangesAreNotOnDisk) {
    {
        posix::FileStore s(dir.string());
        s.setIntegerForKey("k", 1);
        ASSERT_TRUE(s.flush());
        s.setIntegerForKey("k", 2);  // the process ends before the flush
    }
    // Setting a value without a save or flush leaves it in memory, and closing the store does not
    // write it: the file still has the 1.
    EXPECT_EQ(posix::FileStore(dir.string()).getIntegerForKey("k"), 1);
}

TEST_F(FileStoreTest, LeftoverTempFileFromACrashIsIgnored) {
    {
        posix::FileStore s(dir.string());
        s.setIntegerForKey("Current_Balence", 700);
        ASSERT_TRUE(s.flush());
    }
    const std::string before = readFile(dir / "store");
    // A crash in the middle of a save leaves a torn temporary file behind.
    writeFile(dir / "store.tmp", "tavrin-store 1\ni Current_Balence 9");

    posix::FileStore s(dir.string());
    // Only the file named store is read; the 9 in the torn file must not show up.
    EXPECT_EQ(s.getIntegerForKey("Current_Balence"), 700);
    EXPECT_TRUE(s.quarantined().empty());
    // Opening alone does not rewrite a good store.
    EXPECT_EQ(readFile(dir / "store"), before);
    // The next save has to get past the leftover, and must not leave it behind either.
    s.setIntegerForKey("Current_Balence", 800);
    ASSERT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(dir / "store.tmp"));
    EXPECT_EQ(posix::FileStore(dir.string()).getIntegerForKey("Current_Balence"), 800);
}

TEST_F(FileStoreTest, UnreadableFileIsMovedAsideAndNeverOverwritten) {
    // Cut inside its last line, so the 12 may be the start of 1200. The number cannot be trusted
    // and no other line is left, so the store opens with no values.
    const std::string torn1 = "tavrin-store 1\ni Current_Balence 12";
    const std::string torn2 = "garbage\n";
    writeFile(dir / "store", torn1);
    writeFile(dir / "store.unreadable-1", "someone else's file");  // taken names are skipped

    testing::internal::CaptureStderr();
    {
        posix::FileStore s(dir.string());
        EXPECT_TRUE(s.values().empty());
        // Number 1 is taken by a file that is not ours, so the count goes on to 2 instead of
        // replacing it.
        EXPECT_EQ(s.quarantined(), (dir / "store.unreadable-2").string());
        s.setIntegerForKey("Current_Balence", 100);
        ASSERT_TRUE(s.flush());
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("store.unreadable-2"), std::string::npos) << err;
    // One line on stderr for the whole event, the save after it included.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(readFile(dir / "store.unreadable-1"), "someone else's file");
    EXPECT_EQ(readFile(dir / "store.unreadable-2"), torn1);

    // A second unreadable file gets the next free name.
    writeFile(dir / "store", torn2);
    // Captured only to keep the expected warning out of the test's output.
    testing::internal::CaptureStderr();
    posix::FileStore s(dir.string());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.quarantined(), (dir / "store.unreadable-3").string());
    EXPECT_EQ(readFile(dir / "store.unreadable-2"), torn1);
    EXPECT_EQ(readFile(dir / "store.unreadable-3"), torn2);
    // Nothing could be read and nothing was saved, so no new store is made in its place.
    EXPECT_FALSE(fs::exists(dir / "store"));
}

TEST_F(FileStoreTest, StoreThatIsAFolderIsMovedAside) {
    fs::create_directory(dir / "store");
    testing::internal::CaptureStderr();
    posix::FileStore s(dir.string());
    testing::internal::GetCapturedStderr();
    // The folder is moved as it is, which frees the name store for the file that the flush below
    // writes.
    EXPECT_EQ(s.quarantined(), (dir / "store.unreadable-1").string());
    EXPECT_TRUE(fs::is_directory(dir / "store.unreadable-1"));
    s.setBoolForKey("k", true);
    EXPECT_TRUE(s.flush());
}

TEST_F(FileStoreTest, UnwritableFolderKeepsStateInMemoryAndWarnsOnce) {
    // A folder below a regular file can be created by nobody, root included.
    writeFile(dir / "file", "x");
    // The parent is a regular file, so no permission, not even root's, lets a folder be made here.
    const fs::path blocked = dir / "file" / "data";

    testing::internal::CaptureStderr();
    posix::FileStore s(blocked.string());
    s.setIntegerForKey("Current_Balence", 300);
    // flush reports the failure, but the values stay readable and the game can go on.
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.isPersistent());
    s.setBoolForKey("isMusicOn", false);
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.flush());
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(s.getIntegerForKey("Current_Balence"), 300);
    EXPECT_FALSE(s.getBoolForKey("isMusicOn"));
    EXPECT_TRUE(s.has("isMusicOn"));
    // Opening the store and three failed flushes give a single warning between them.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("cannot save to " + blocked.string()), std::string::npos) << err;
    EXPECT_NE(err.find("keeping the game state in memory"), std::string::npos) << err;

    // Later flushes keep trying: once the folder can be made, the state lands on disk.
    fs::remove(dir / "file");
    testing::internal::CaptureStderr();
    // No value is set between the failed flushes and this one: the store has to remember that its
    // values never reached the disk.
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(s.isPersistent());
    EXPECT_EQ(posix::FileStore(blocked.string()).getIntegerForKey("Current_Balence"), 300);
}

TEST_F(FileStoreTest, ReadOnlyFilesystemKeepsStateInMemory) {
    // /proc refuses new files for root as well.
    testing::internal::CaptureStderr();
    // The folder itself cannot be made here. As with the blocked folder above, the value stays in
    // memory and one warning is printed.
    posix::FileStore s("/proc/tavrin-store-test");
    s.setIntegerForKey("k", 1);
    EXPECT_FALSE(s.flush());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.getIntegerForKey("k"), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// --- the temporary file, renaming errors, unchanged saves ----------------------------------

TEST_F(FileStoreTest, EntryAtTheTempNameIsNeverFollowedOrReused) {
    // A link at DIR/store.tmp must not lead the save into another file.
    const struct {
        const char* what;
        // Lambdas without a capture convert to a plain function pointer, so each row can carry its
        // own way to make the link.
        void (*make)(const fs::path& victim, const fs::path& tmp);
    } cases[] = {
        {"symlink", [](const fs::path& v, const fs::path& t) { fs::create_symlink(v, t); }},
        {"hard link", [](const fs::path& v, const fs::path& t) { fs::create_hard_link(v, t); }},
    };
    for (const auto& c : cases) {
        const fs::path data = dir / c.what, victim = dir / (std::string(c.what) + "-victim");
        fs::create_directories(data);
        // The victim is written first because a hard link needs an existing file to point at.
        writeFile(victim, "not the game's");
        c.make(victim, data / "store.tmp");

        posix::FileStore s(data.string());
        s.setIntegerForKey("Current_Balence", 500);
        ASSERT_TRUE(s.flush()) << c.what;
        // Opening store.tmp for writing through either kind of link would have changed this text.
        EXPECT_EQ(readFile(victim), "not the game's") << c.what;
        // symlink_status looks at the entry itself; a plain exists() would follow a symlink and
        // answer for the victim.
        EXPECT_FALSE(fs::exists(fs::symlink_status(data / "store.tmp"))) << c.what;
        EXPECT_EQ(posix::FileStore(data.string()).getIntegerForKey("Current_Balence"), 500) << c.what;
    }
}

TEST_F(FileStoreTest, FolderAtTheTempNameDoesNotBlockSaves) {
    for (bool empty : {true, false}) {
        const fs::path data = dir / (empty ? "empty" : "full");
        // Makes the data folder and, inside it, a folder where the temporary file would go.
        fs::create_directories(data / "store.tmp");
        if (!empty) writeFile(data / "store.tmp" / "keep", "mine");

        testing::internal::CaptureStderr();
        posix::FileStore s(data.string());
        s.setIntegerForKey("Current_Balence", 200);
        EXPECT_TRUE(s.flush()) << empty;
        // Saves twice, since one good save must not depend on a name that is used up by the next.
        s.setIntegerForKey("Current_Balence", 300);
        EXPECT_TRUE(s.flush()) << empty;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << empty;
        EXPECT_EQ(posix::FileStore(data.string()).getIntegerForKey("Current_Balence"), 300) << empty;
        if (!empty) {
            EXPECT_EQ(readFile(data / "store.tmp" / "keep"), "mine");
        }
        // The save may use another temporary name, but it must be gone afterwards. The folder at
        // store.tmp may stay or go when empty; with a file in it, that file has to survive, as
        // checked above.
        for (const auto& e : fs::directory_iterator(data))  // no temporary file left behind
            EXPECT_TRUE(e.path().filename() == "store" || e.path().filename() == "store.tmp") << e.path();
    }
}

// Each added name has 200 letters, under the usual limit of 255 for one name, so it is the whole
// path that is too long. The test folder's 29 characters and 21 steps of 201 (a slash and the
// name) make 4250, the first length above 4200.
TEST_F(FileStoreTest, OverlongFolderPathStopsAtOnceWithTheRealReason) {
    // Longer than any path the system takes: every file call fails with ENAMETOOLONG.
    fs::path deep = dir;
    while (deep.string().size() <= 4200) deep /= std::string(200, 'd');

    testing::internal::CaptureStderr();
    posix::FileStore s(deep.string());
    const std::string err = testing::internal::GetCapturedStderr();
    // The warning must give the error that stopped the store, not one met on the way, such as a
    // name that is already there.
    EXPECT_NE(err.find(std::strerror(ENAMETOOLONG)), std::string::npos) << err;
    EXPECT_EQ(err.find(std::strerror(EEXIST)), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // A path that cannot be reached is not an unreadable store, so nothing counts as moved aside.
    EXPECT_TRUE(s.quarantined().empty());
    s.setIntegerForKey("Current_Balence", 100);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.getIntegerForKey("Current_Balence"), 100);  // the game plays on from memory
}

TEST_F(FileStoreTest, SaveOfUnchangedValuesWritesNothing) {
    // Inode and change time together show a write of either kind: a file put in place of the old
    // one has another inode, one rewritten in place a newer time in nanoseconds. The check is an
    // EXPECT because ASSERT returns without a value, which a lambda that returns one cannot do.
    auto fileId = [&] {
        struct stat st {};
        EXPECT_EQ(::stat((dir / "store").c_str(), &st), 0);
        return std::pair<ino_t, int64_t>(st.st_ino,
                                         int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    };
    {
        posix::FileStore s(dir.string());
        s.setIntegerForKey("Current_Balence", 100);
        s.setBoolForKey("isMusicOn", true);
        ASSERT_TRUE(s.flush());
        const auto first = fileId();
        s.setIntegerForKey("Current_Balence", 100);  // the same value again
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(fileId(), first);
        s.setIntegerForKey("Current_Balence", 200);  // a change is written
        ASSERT_TRUE(s.flush());
        // Compares inodes only: the new file is made while the old one still exists, so the two
        // numbers differ however close together the saves are.
        EXPECT_NE(fileId().first, first.first);
    }
    // A later launch that saves what the file already holds leaves it alone too.
    const auto saved = fileId();
    const std::string text = readFile(dir / "store");
    posix::FileStore again(dir.string());
    // Sets what was just read from the file. The store has to compare with the loaded values, not
    // only with its own earlier saves.
    again.setBoolForKey("isMusicOn", true);
    ASSERT_TRUE(again.flush());
    EXPECT_EQ(fileId(), saved);
    EXPECT_EQ(readFile(dir / "store"), text);
    EXPECT_EQ(again.getIntegerForKey("Current_Balence"), 200);
}

// --- a store that keeps what it can ---------------------------------------------------------

TEST(StoreFormat, BadLinesAreSkippedAndTheRestKept) {
    // 1 << 20 is 1048576 digits, so one overlong number must cost its own line and no other.
    const std::string big(1 << 20, '7');
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"bool out of range", "b isReadAloudOn 2"},
        {"integer out of range", "i isSoundOn 2147483648"},
        {"a 1 MB value", "i big " + big},
        {"unknown type", "s name Sam"},
        {"no value", "i lonely"},
        {"duplicate key", "i Current_Balence 7"},
        {"empty line", ""},
    };
    // The bad line stands between two good ones, so both what was read before it and what comes
    // after it must be kept. For the duplicate key the first line wins: the balance stays 2500,
    // not 7.
    for (const auto& c : cases) {
        const std::string text =
            "tavrin-store 1\ni Current_Balence 2500\n" + c.line + "\ni Pssword_1 4\nend\n";
        eng::StoreText read;
        ASSERT_TRUE(eng::readStoreText(text, read)) << c.what;
        EXPECT_EQ(read.skipped, 1) << c.what;
        EXPECT_EQ(read.values.size(), 2u) << c.what;
        EXPECT_EQ(std::get<int32_t>(read.values.at("Current_Balence")), 2500) << c.what;
        EXPECT_EQ(std::get<int32_t>(read.values.at("Pssword_1")), 4) << c.what;
        std::map<std::string, eng::Store::Value> strict;
        // The strict reader refuses the same text that the lenient one salvages.
        EXPECT_FALSE(eng::parseStoreText(text, strict)) << c.what;
    }
    // Cut short: the lines before the cut are kept, the cut line is not.
    eng::StoreText read;
    ASSERT_TRUE(eng::readStoreText("tavrin-store 1\ni a 1\ni b 12", read));
    // The cut line and the missing end line count as one fault together, not two.
    EXPECT_EQ(read.skipped, 1);
    EXPECT_EQ(read.values.size(), 1u);
    ASSERT_TRUE(eng::readStoreText("tavrin-store 1\ni a 1\n", read));
    // The same object is used again: the count and the values start afresh with each read, or this
    // would be 2.
    EXPECT_EQ(read.skipped, 1);  // no end line
    EXPECT_EQ(read.values.size(), 1u);
    // Not a store at all.
    for (const char* text : {"", "garbage\n", "tavrin-store 0\nend\n", "tavrin-store x\nend\n", "\xff\xfe"})
        EXPECT_FALSE(eng::readStoreText(text, read)) << text;
}

TEST(StoreFormat, NewerStoreKeepsTheLinesItCannotRead) {
    const std::string text =
        "tavrin-store 2\n"
        "i Current_Balence 2500\n"
        "s name Sam\n"
        "i wide 99999999999\n"
        "x\n"
        "b isMusicOn 1\n"
        "end\n";
    // Under a newer version number, a line that cannot be read may be good there. It goes to
    // foreign, in file order and unchanged, instead of being counted as skipped; 99999999999 does
    // not fit an int32, so its line goes there too.
    eng::StoreText read;
    ASSERT_TRUE(eng::readStoreText(text, read));
    EXPECT_EQ(read.version, 2);
    EXPECT_EQ(read.skipped, 0);
    EXPECT_EQ(std::get<int32_t>(read.values.at("Current_Balence")), 2500);
    EXPECT_TRUE(std::get<bool>(read.values.at("isMusicOn")));
    EXPECT_EQ(read.foreign, (std::vector<std::string>{"s name Sam", "i wide 99999999999", "x"}));
    // Written back under its own header, the unknown lines as they stood; a key set here
    // replaces the line of that key.
    read.values["wide"] = int32_t(5);
    // Known values come first in key order, then the foreign lines in theirs. The foreign line for
    // wide drops out because the key now has a value; writing both would give the file a duplicate
    // key.
    EXPECT_EQ(eng::serializeStoreText(read.values, read.foreign, read.version),
              "tavrin-store 2\n"
              "i Current_Balence 2500\n"
              "b isMusicOn 1\n"
              "i wide 5\n"
              "s name Sam\n"
              "x\n"
              "end\n");
}

TEST(Store, AValueOfAnotherTypeReadsAsMissing) {
    eng::MemoryStore s;
    s.setIntegerForKey("isReadAloudOn", 0);
    EXPECT_TRUE(s.has("isReadAloudOn"));
    // has() asks only for the key, hasBool() for a bool under it. getBoolForKey gives false in
    // both cases here, so it cannot tell a stored false from a value of the wrong type.
    EXPECT_FALSE(s.hasBool("isReadAloudOn"));
    s.setBoolForKey("isReadAloudOn", false);
    EXPECT_TRUE(s.hasBool("isReadAloudOn"));
}

TEST_F(FileStoreTest, BadLineKeepsTheGameAndTheFileAsItWas) {
    const std::string text =
        "tavrin-store 1\ni Current_Balence 2500\nb isReadAloudOn 2\ni Pssword_1 4\nend\n";
    writeFile(dir / "store", text);
    testing::internal::CaptureStderr();
    {
        posix::FileStore s(dir.string());
        // Read right after opening, so the one warning comes from loading and not from a later
        // save.
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("store.unreadable-1"), std::string::npos) << err;
        EXPECT_EQ(s.getIntegerForKey("Current_Balence"), 2500);
        EXPECT_EQ(s.getIntegerForKey("Pssword_1"), 4);
        EXPECT_FALSE(s.has("isReadAloudOn"));
        EXPECT_EQ(s.quarantined(), (dir / "store.unreadable-1").string());
    }
    // The copy set aside has the original bytes, the bad line included, while the game goes on
    // with the other values.
    EXPECT_EQ(readFile(dir / "store.unreadable-1"), text);
    // No save is called above: the store writes the cleaned file itself. Otherwise each start
    // would meet the bad line again and set another copy aside.
    EXPECT_EQ(readFile(dir / "store"), "tavrin-store 1\ni Current_Balence 2500\ni Pssword_1 4\nend\n");
    // The next start finds a clean store and keeps nothing more aside.
    posix::FileStore again(dir.string());
    EXPECT_TRUE(again.quarantined().empty());
    EXPECT_FALSE(fs::exists(dir / "store.unreadable-2"));
}

TEST_F(FileStoreTest, NewerStoreIsWrittenBackWithItsLines) {
    writeFile(dir / "store", "tavrin-store 3\ni Current_Balence 2500\nq colour 12 34 56\nend\n");
    {
        posix::FileStore s(dir.string());
        EXPECT_TRUE(s.quarantined().empty());
        EXPECT_EQ(s.getIntegerForKey("Current_Balence"), 2500);
        s.setIntegerForKey("Current_Balence", 2600);
        ASSERT_TRUE(s.save());
    }
    // The header stays at 3 along with the unknown line. Under header 1 the next start would take
    // the q line for a fault and drop it.
    EXPECT_EQ(readFile(dir / "store"), "tavrin-store 3\ni Current_Balence 2600\nq colour 12 34 56\nend\n");
}

// --- transactions and the writer thread ------------------------------------------------------

TEST_F(FileStoreTest, ATransactionLandsWithOneWrite) {
    posix::FileStore s(dir.string());
    s.setIntegerForKey("a", 1);
    ASSERT_TRUE(s.save());
    const std::string before = readFile(dir / "store");
    {
        // While this object lives, saves are held back; the write comes when it is destroyed at
        // the end of the block.
        eng::Store::Transaction outer(s);
        s.setIntegerForKey("a", 2);
        // True here means that the save was accepted, not that it is on disk.
        EXPECT_TRUE(s.save());
        // A batch inside a transaction joins it: its end must not write, or the file would hold
        // half of the outer change.
        s.batch([&] {
            s.setIntegerForKey("b", 3);
            s.save();
        });
        EXPECT_EQ(readFile(dir / "store"), before);  // nothing of it yet, nested ones included
    }
    EXPECT_EQ(readFile(dir / "store"), "tavrin-store 1\ni a 2\ni b 3\nend\n");
}

TEST_F(FileStoreTest, WriterThreadWritesAtTheFramesEndInOrder) {
    {
        posix::FileStore s(dir.string());
        // From here on save() only marks the values for writing; endFrame() passes them to the
        // writer thread.
        s.writeBehind();
        s.setIntegerForKey("a", 1);
        s.save();
        s.setIntegerForKey("a", 2);
        s.save();
        EXPECT_FALSE(fs::exists(dir / "store"));  // not before the frame ends
        s.endFrame();
        // Waits until the writer is done; without it the read below would race the thread.
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(readFile(dir / "store"), "tavrin-store 1\ni a 2\nend\n");
        // 48 frames with no wait between them. An older write that landed after a newer one would
        // leave a number below 50 in the file.
        for (int i = 3; i <= 50; ++i) {
            s.setIntegerForKey("a", i);
            s.save();
            s.endFrame();
        }
        s.setIntegerForKey("b", 1);
        // No endFrame follows, so the destructor must write this before it returns. The difference
        // from a value that is only set, which is lost on closing, is the save().
        s.save();  // the destructor writes what the last frame left
    }
    EXPECT_EQ(readFile(dir / "store"), "tavrin-store 1\ni a 50\ni b 1\nend\n");
}
