#pragma once

#include <juce_core/juce_core.h>

// What a preset's name is, the same in every process locale. Names come typed, from file
// names other programs wrote (some spell "É" as "E" and a combining accent), and from host
// states: names that look the same must be one name. Any thread.
class PresetName
{
public:
    // The name in Unicode's composed form (NFC), with whatever shows nothing (spaces of every
    // kind, zero-width and other format or control characters, and Unicode's other
    // default-ignorable code points: variation selectors, the combining grapheme joiner,
    // Hangul fillers...) removed from both ends. A variation selector directly after a
    // character that shows selects that character's look (the emoji of a red heart) and
    // stays. Text that is not valid UTF-8 is only trimmed.
    static juce::String canonical(const juce::String& text);

    // Whether a canonical name holds, inside, a character that hides or reorders text: a
    // control, a line or paragraph separator, a format character (zero-width space,
    // byte-order mark, direction marks, overrides and isolates, soft hyphen...) or another
    // default-ignorable code point. The joiners that scripts and emoji need inside words
    // (U+200C, U+200D), the tags of emoji flags and a variation selector directly after a
    // character that shows hide nothing.
    static bool hidesText(const juce::String& canonicalName);

    // The name as the list shows it: canonical, then in capitals (TextCase::upper).
    static juce::String shown(const juce::String& text);

    // What names are compared by: the shown name in Unicode's full case folding, composed,
    // without any default-ignorable code point. Equal keys are one preset; names that show
    // alike have equal keys.
    static juce::String key(const juce::String& text);

    // The three forms of one name, each computed once: for reading a folder of names.
    struct Forms
    {
        juce::String canonical;
        juce::String shown;
        juce::String key;
    };
    static Forms formsOf(const juce::String& text);

    // The same folding without the trimming: for finding a text inside keys (search).
    static juce::String folded(const juce::String& text);

    // Whether the keys are equal; without building them when both names are ASCII.
    static bool same(const juce::String& a, const juce::String& b);
};
