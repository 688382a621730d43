// SPDX-License-Identifier: MIT
// The file store's writer thread under ThreadSanitizer: saves, frame ends and flushes from the
// game's thread while the writer writes; the last values are on disk at the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/file_store.h"

TEST(StoreWriter, SavesFramesAndFlushesRaceWithNothing) {
    char tmpl[] = "/tmp/tavrin-writer-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    {
        posix::FileStore s(dir);
        s.writeBehind();
        for (int i = 1; i <= 300; ++i) {
            {
                eng::Store::Transaction t(s);
                s.setIntegerForKey("a", i);
                s.save();
                s.setIntegerForKey("b", -i);
                s.save();
            }
            s.endFrame();
            if (i % 50 == 0) {
                EXPECT_TRUE(s.flush());
            }
            EXPECT_TRUE(s.isPersistent());
        }
        s.setIntegerForKey("a", 301);
        s.save();
    }
    std::ifstream in(dir + "/store");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "tavrin-store 1\ni a 301\ni b -300\nend\n");
    std::filesystem::remove_all(dir);
}
