// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/headless/qa_script.h"

namespace {

// Parses a script that should be free of errors and returns its commands. If there are errors, the
// test fails with the line and text of the first one but is not stopped here, so callers check the
// number of commands before they index into them. The streamed message is evaluated on failure
// alone, yet still checks for an empty list before reading the first error.
std::vector<qa::Command> parseOk(const std::string& src) {
    std::vector<qa::Command> out;
    auto errors = qa::parse(src, out);
    EXPECT_TRUE(errors.empty()) << (errors.empty()
                                        ? ""
                                        : std::to_string(errors[0].line) + ": " + errors[0].message);
    return out;
}

}  // namespace

TEST(QaParser, EveryCommand) {
    // One command stands on each line, so command i comes from line i + 1 and must have the
    // operation at place i of the list below. A line put in the middle shifts the fixed indexes
    // used further down. The voice and gate commands have a test of their own.
    auto cmds = parseOk(
        "wait 2.5\n"
        "tap 367 234\n"
        "down 1.5 -2\n"
        "move 10 20\n"
        "up 10 20\n"
        "cancel 10 20\n"
        "key back\n"
        "type Anna Lee\n"
        "enter\n"
        "host resetviewscale1\n"
        "ad missing\n"
        "review later\n"
        "background\n"
        "foreground\n"
        "screenshot shots/my menu.png\n"
        "print screen\n"
        "print store Current_Balence\n"
        "print texts\n"
        "print sounds\n"
        "print audio\n"
        "print host\n"
        "print analytics\n"
        "expect screen Main_Screen\n"
        "expect store AdScaleRatio 0.92\n"
        "expect text Do You Want Another\n"
        "expect no-text Wrong PIN\n"
        "expect sound tap button.mp3\n");
    using qa::Op;
    const Op ops[] = {Op::Wait,           Op::Tap,          Op::Down,
                      Op::Move,           Op::Up,           Op::Cancel,
                      Op::KeyBack,        Op::Type,         Op::Enter,
                      Op::Host,           Op::Ad,           Op::Review,
                      Op::Background,     Op::Foreground,   Op::Screenshot,
                      Op::PrintScreen,    Op::PrintStore,   Op::PrintTexts,
                      Op::PrintSounds,    Op::PrintAudio,   Op::PrintHost,
                      Op::PrintAnalytics, Op::ExpectScreen, Op::ExpectStore,
                      Op::ExpectText,     Op::ExpectNoText, Op::ExpectSound};
    // Stops the test if the lengths differ, because the loop and the checks after it index both
    // lists.
    ASSERT_EQ(cmds.size(), std::size(ops));
    for (size_t i = 0; i < cmds.size(); ++i) {
        EXPECT_EQ(cmds[i].op, ops[i]) << "line " << i + 1;
        // Line numbers count from 1.
        EXPECT_EQ(cmds[i].line, int(i + 1));
    }
    // Waiting is counted in frames, 60 to the second: 2.5 * 60 = 150.
    EXPECT_EQ(cmds[0].frames, 150);
    EXPECT_EQ(cmds[1].x, 367.0f);
    EXPECT_EQ(cmds[1].y, 234.0f);
    // Points may have fractions and may lie outside the screen on the negative side.
    EXPECT_EQ(cmds[2].x, 1.5f);
    EXPECT_EQ(cmds[2].y, -2.0f);
    EXPECT_EQ(cmds[7].text, "Anna Lee");
    EXPECT_EQ(cmds[9].text, "resetviewscale1");
    EXPECT_EQ(cmds[10].text, "missing");
    EXPECT_EQ(cmds[11].text, "later");
    // A file name is the rest of the line, so it may contain spaces.
    EXPECT_EQ(cmds[14].text, "shots/my menu.png");
    EXPECT_EQ(cmds[16].key, "Current_Balence");
    EXPECT_EQ(cmds[22].text, "Main_Screen");
    // A store check is split in two: the key goes to key, and the expected value stays as written
    // in text.
    EXPECT_EQ(cmds[23].key, "AdScaleRatio");
    EXPECT_EQ(cmds[23].text, "0.92");
    EXPECT_EQ(cmds[24].text, "Do You Want Another");
    EXPECT_EQ(cmds[26].text, "tap button.mp3");
}

TEST(QaParser, WaitRoundsToWholeFrames) {
    struct Case {
        const char* seconds;
        int64_t frames;
    };
    // Rounds to the nearest frame: 0.01 s is 0.6 of a frame and becomes 1, 0.008 s is 0.48 and
    // becomes 0, and 1.0083 s is 60.498 and becomes 60. Exponents and a missing leading zero are
    // accepted as well.
    for (Case c : {Case{"0", 0}, Case{"1", 60}, Case{"0.5", 30}, Case{"2.5", 150}, Case{"0.01", 1},
                   Case{"0.008", 0}, Case{"1.0083", 60}, Case{"1e1", 600}, Case{".25", 15}}) {
        auto cmds = parseOk(std::string("wait ") + c.seconds + "\n");
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].frames, c.frames) << c.seconds;
    }
}

TEST(QaParser, TextArgumentsAreTheRestOfTheLineAsItStands) {
    // A single space parts the command from its text, and what follows is kept, further spaces
    // included. Spaces in front of the command are dropped.
    auto cmds = parseOk(
        "type  two  spaces \n"
        "expect text #1 winner\n"
        "expect text a | b\r\n"
        "   expect sound tap button.mp3\n");
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].text, " two  spaces ");
    // A '#' begins a comment at the start of a line, not within a text.
    EXPECT_EQ(cmds[1].text, "#1 winner");
    EXPECT_EQ(cmds[2].text, "a | b");  // only the line end goes
    EXPECT_EQ(cmds[3].text, "tap button.mp3");
}

TEST(QaParser, CommentsAndBlankLinesOnlyAtTheStartOfALine) {
    auto cmds = parseOk(
        "# seed 7\n"
        "\n"
        "   # indented comment\n"
        "\t\n"
        "wait 1\n"
        "print screen\n");
    ASSERT_EQ(cmds.size(), 2u);
    // Skipped lines still count, so the number matches what an editor shows: four lines without a
    // command come before this one.
    EXPECT_EQ(cmds[0].line, 5);
    EXPECT_EQ(cmds[1].line, 6);

    // A '#' later in a line is part of it, not a comment.
    std::vector<qa::Command> out;
    // The words after the number are read as more arguments, and wait takes just one.
    auto errors = qa::parse("wait 1 # one second\n", out);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 1);
}

TEST(QaParser, BadLinesGiveLineNumberAndReason) {
    struct Case {
        const char* line;
        const char* reason;  // part of the message
    };
    // The table goes through the commands with arguments that are missing, surplus or of the wrong
    // kind. Command names are case-sensitive, which is why "Tap" is unknown. "nan" and "inf" are
    // refused although common number parsers read them, and 1e9 seconds is far above the 86400 of
    // a day.
    const Case cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"Tap 1 2", "unknown command 'Tap'"},
        {"wait", "wait needs one number"},
        {"wait -1", "not a number of seconds"},
        {"wait abc", "not a number of seconds"},
        {"wait 1s", "not a number of seconds"},
        {"wait nan", "not a number of seconds"},
        {"wait inf", "not a number of seconds"},
        {"wait 1 2", "wait needs one number"},
        {"wait 1e9", "longer than a day"},
        {"tap 1", "tap needs a design point"},
        {"tap 1 2 3", "tap needs a design point"},
        {"tap x 2", "X 'x' is not a number"},
        {"move 1 y", "Y 'y' is not a number"},
        {"key menu", "only 'key back'"},
        {"key", "only 'key back'"},
        {"type", "type needs the TEXT"},
        {"enter now", "enter takes no argument"},
        {"background 1", "background takes no argument"},
        {"host shareDone", "not saveShareCallback, resetviewscale or resetviewscale1"},
        {"ad yes", "not shown, none or missing"},
        {"review maybe", "not rate, decline or later"},
        {"review", "not rate, decline or later"},
        {"screenshot", "screenshot needs a FILE"},
        {"print", "print needs what to print"},
        {"print colours", "print: unknown 'colours'"},
        {"print store", "print store needs one KEY"},
        {"print texts now", "print texts takes no argument"},
        {"expect", "expect: unknown ''"},
        {"expect music on", "expect: unknown 'music'"},
        {"expect screen", "expect screen needs a NAME"},
        {"expect text", "expect text needs a TEXT"},
        {"expect sound", "expect sound needs a FILE"},
        {"expect store isMusicOn", "expect store needs KEY VALUE"},
        {"expect store isMusicOn yes", "'yes' is not true, false, missing or a number"},
    };
    for (const Case& c : cases) {
        std::vector<qa::Command> out;
        // The bad line stands third, after a comment and a good line and before another good one.
        // This shows that comments count towards the number, that the good lines cause no further
        // errors, and that even they are held back when one line is bad.
        auto errors = qa::parse(std::string("# header\nwait 1\n") + c.line + "\nwait 1\n", out);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].line, 3) << c.line;
        EXPECT_NE(errors[0].message.find(c.reason), std::string::npos)
            << c.line << " -> " << errors[0].message;
        EXPECT_TRUE(out.empty()) << c.line << ": nothing may be returned to run";
    }
}

TEST(QaParser, EveryBadLineIsReported) {
    std::vector<qa::Command> out;
    auto errors = qa::parse("wait 1\nfly\nwait 1\ntap 1\n", out);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[1].line, 4);
    EXPECT_TRUE(out.empty());
}

TEST(QaParser, ExpectStoreValues) {
    // Besides true, false and numbers, "missing" is accepted as a value.
    auto cmds = parseOk(
        "expect store isMusicOn true\n"
        "expect store isMusicOn false\n"
        "expect store Pssword_1 missing\n"
        "expect store Current_Balence -100\n"
        "expect store AdScaleRatio   1.0  \n");
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[3].text, "-100");
    EXPECT_EQ(cmds[4].key, "AdScaleRatio");
    // The spaces around the value are dropped here, unlike in free text, but the number keeps its
    // spelling: "1.0" does not become "1".
    EXPECT_EQ(cmds[4].text, "1.0");
}

TEST(QaParser, VoiceAndGateCommands) {
    auto cmds = parseOk(
        "print voice\n"
        "expect voice two thousand\n"
        "gate answer\n"
        "gate wrong\n");
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].op, qa::Op::PrintVoice);
    EXPECT_EQ(cmds[1].op, qa::Op::ExpectVoice);
    EXPECT_EQ(cmds[1].text, "two thousand");  // the rest of the line, as it stands
    EXPECT_EQ(cmds[2].op, qa::Op::Gate);
    // The word after gate is kept as text, with one operation for both kinds of answer.
    EXPECT_EQ(cmds[3].text, "wrong");

    struct Case {
        const char* line;
        const char* reason;
    };
    // A missing and an unknown word after gate give the same list of choices; the unknown one is
    // quoted in front of it.
    for (const Case& c :
         {Case{"print voice now", "print voice takes no argument"},
          Case{"expect voice", "expect voice needs a CLIP"}, Case{"gate", "not answer or wrong"},
          Case{"gate open", "'open' is not answer or wrong"}}) {
        std::vector<qa::Command> out;
        auto errors = qa::parse(std::string(c.line) + "\n", out);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_NE(errors[0].message.find(c.reason), std::string::npos)
            << c.line << " -> " << errors[0].message;
    }
}
