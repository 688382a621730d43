// SPDX-License-Identifier: MIT
// Read aloud: the game says the words meant for the child, in clips of the voice
// (assets/voice/, listed in voice/clips.txt). Off when the store's "isReadAloudOn" is false; a
// missing key means on.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace readAloud {

using Phrase = std::vector<std::string>;
/// A short silence in a phrase: between amounts, sentences and the digits of a PIN.
inline constexpr const char* kPause = "...";

bool isOn();
/// Saves the switch; switching off silences the voice at once.
void setOn(bool on);

/// Says `phrase` at once, cutting what is being said (nothing when read aloud is off).
void say(const Phrase& phrase);
/// Says the name of the button that opens a screen (cutting what is being said).
void sayName(const std::string& clip);
/// A screen's first words: after the name of the button that opened it when that is still
/// being said, otherwise at once, cutting what the screen before was saying.
void sayFirst(const Phrase& phrase);
/// Says `phrase` once what is being said has ended (at once when the voice is silent).
void sayAfter(const Phrase& phrase);
/// Silences the voice (a screen without words to say has come).
void quiet();
/// Says the last prompt again (the say-again button): the last phrase given to say, sayName,
/// sayFirst or sayAfter, whole.
void sayAgain();
/// What the voice says for a dialog's message (empty when it has no clip).
Phrase forMessage(const std::string& message);

/// The clips that say `n`: "2", "thousand", "500" for 2500 ("two thousand five hundred"), "0"
/// for 0, "minus" in front of a negative number. Any long long can be said.
Phrase number(long long n);
/// The digits of `text` one by one with a pause between them ("1", kPause, "2", ...).
Phrase digits(const std::string& text);
/// `n` and then "dollar" (for 1 and -1) or "dollars".
Phrase dollars(long long n);
/// The amount shown by a text such as "2500" or "$80" (0 when it shows none) in dollars.
Phrase dollarsIn(const std::string& text);
/// The phrases one after the other.
Phrase join(std::initializer_list<Phrase> parts);

/// Says a node's phrase when the node comes to be shown: visible after a look at which it was
/// hidden. Nodes shown at the same look are said as one phrase, in the order they were added.
class ShownWatch {
public:
    /// `node` must outlive the watch (a child of the screen that owns the watch). With `after`,
    /// the phrase waits for what is being said instead of cutting it.
    void add(eng::Node* node, Phrase phrase, bool after = false);
    /// The phrase is made when the node shows (for words that change, like a balance; an empty
    /// phrase says nothing).
    void add(eng::Node* node, std::function<Phrase()> phrase, bool after = false);
    /// Takes the current visibility as seen, saying nothing.
    void settle();
    /// Says what has come to be shown since the last look; with `afterCurrent`, once what is
    /// being said has ended (for texts under a notice that is being read).
    void look(bool afterCurrent = false);

private:
    struct Entry {
        eng::Node* node;
        std::function<Phrase()> phrase;
        bool shown;
        bool after;
    };
    std::vector<Entry> entries_;
};

}  // namespace readAloud
