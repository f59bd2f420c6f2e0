/*
 * Builds the editor's two typefaces from embedded TrueType data, each once on its first call,
 * through a helper that picks the font constructor that JUCE's major version accepts.
 */
#include "ui/lookandfeel/CustomFont.h"

#include <BinaryData.h>

// JUCE 8 and later take the typeface through FontOptions; earlier versions take it directly.
juce::Font fontFromTypeface(juce::Typeface::Ptr typeface)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(typeface));
#else
    return juce::Font(typeface);
#endif
}

namespace
{
juce::Font makeFont(const char* data, int size)
{
    return fontFromTypeface(juce::Typeface::createSystemTypefaceFor(data, static_cast<std::size_t>(size)));
}
} // namespace

const juce::Font& getCustomFontBase()
{
    // A function-local static, so later calls return this same font.
    static const juce::Font font = makeFont(BinaryData::Oswald_300Light_ttf, BinaryData::Oswald_300Light_ttfSize);
    return font;
}

const juce::Font& getCustomBoldFontBase()
{
    static const juce::Font font = makeFont(BinaryData::Oswald_700Bold_ttf, BinaryData::Oswald_700Bold_ttfSize);
    return font;
}
