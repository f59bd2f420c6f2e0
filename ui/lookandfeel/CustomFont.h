#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's typeface, built once per process from the TrueType data embedded in the
// module (no file of the system is read). Thread-safe on first use; afterwards a call
// only copies the shared font handle. Callers set the height on their copy.

// "Oswald Light" at JUCE's default height.
const juce::Font& getCustomFontBase();
// "Oswald Light" at a height, kept within what JUCE's font can take.
inline juce::Font customFontAt(float height)
{
    auto font = getCustomFontBase();
    font.setHeight(juce::jlimit(0.1f, 10000.0f, height));
    return font;
}
// "Oswald Bold" (the about box) at JUCE's default height.
const juce::Font& getCustomBoldFontBase();

// A font over a typeface made from memory. Such a typeface is not found by family name,
// so fonts of it are always made from the typeface itself.
juce::Font fontFromTypeface(juce::Typeface::Ptr typeface);
