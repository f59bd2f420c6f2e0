#pragma once

#include "presets/PackInfo.h"
#include "presets/PresetFileReplacement.h"
#include "presets/PresetState.h"

#include <vector>

class ParameterList;

// Reads and writes preset files. The format (an XML property list: the category words, then
// parameter ids mapped to values) is what presets of earlier versions and downloaded packs
// hold, so it stays. Reading never fails because a preset written before a parameter
// existed, or a damaged one, should still give what it has: every value a file does not
// give (or gives as something other than a finite number) keeps the default.
// Safe on any thread as long as the tree and the list handed in do not change meanwhile.
class PresetParser
{
public:
    PresetParser() = default;
    explicit PresetParser(std::vector<juce::String> stringKeys);
    virtual ~PresetParser() = default;

    PresetParser(const PresetParser&) = delete;
    PresetParser& operator=(const PresetParser&) = delete;

    // A deep copy of defaultState with the document's values applied. The document (its
    // document element) may be null; build it with PresetDocument from outside bytes.
    virtual PresetState readPreset(juce::ValueTree defaultState, const juce::XmlElement* document,
                                   ParameterList* parameterList);
    // The "plist" element of a preset document; never null, owned by the caller.
    virtual juce::XmlElement* writePreset(juce::ValueTree state, ParameterList* parameterList,
                                          std::vector<juce::String> categories);
    // Product-specific entries written after the categories; none in this product.
    virtual void addCustomEntries(juce::XmlElement* dict);
    virtual PackInfo readPackInfo(const juce::XmlElement* document);
    // Hooks of the host-state save and restore; nothing to do in this product.
    virtual void writeCustomState(juce::ValueTree state);
    virtual void readCustomState(juce::XmlElement* stored);

    // How preset files are written: default header, UTF-8, CR LF line ends.
    static juce::XmlElement::TextFormat fileFormat();
    // The bytes of a written preset file.
    static juce::String toFileText(const juce::XmlElement& plist);
    // Writes through a temporary file beside the target, which then replaces it
    // (PresetFileReplacement).
    static PresetFileReplacement::Outcome replaceFile(const juce::XmlElement& plist, const juce::File& file);
    static bool writeToFile(const juce::XmlElement& plist, const juce::File& file);

    std::vector<juce::String> extraStringKeys;  // "string" values collected into extraStrings
};

// The category words of a preset document, lower-cased, in file order.
std::vector<juce::String> readCategories(const juce::XmlElement* document);
