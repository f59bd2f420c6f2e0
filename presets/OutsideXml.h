#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The one reader for XML that comes from outside the product: preset files, pack info
// files, archive entries, host states and the settings file. It parses with expat, a
// parser built for hostile input, and refuses whatever no file or state of the product
// holds, so that nothing past it needs to guard against it:
//  - more than maxBytes (the text ends at its first zero byte, as it always did here);
//  - bytes that are not strict UTF-8 (a leading byte order mark is allowed; any encoding
//    declaration is overridden);
//  - text that is not well-formed XML (undefined entities included);
//  - a document type declaration, and with it every entity declaration and DTD;
//  - processing instructions (the XML declaration is none);
//  - elements nested deeper than maxDepth, or with more than maxAttributes attributes.
// Comments are skipped. The text of an element becomes one text child (adjacent text,
// character references and CDATA joined); text that is only blanks is dropped, as JUCE's
// own reader did.
class OutsideXml
{
public:
    static constexpr std::size_t maxBytes = 1 << 20;
    static constexpr int maxDepth = 64;
    static constexpr int maxAttributes = 64;

    // The document element, or null when the bytes are refused.
    static std::unique_ptr<juce::XmlElement> parse(const void* data, std::size_t size);

    // RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    static bool isStrictUtf8(const void* data, std::size_t size);
};
