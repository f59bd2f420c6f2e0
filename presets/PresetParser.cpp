/*
 * Reads and writes preset files as property-list XML: a plist root whose first child element is a
 * dictionary of key elements, each followed by the value element it names. Reading copies a
 * default parameter state and overwrites each value the document sets, storing numbers as
 * canonical text and turning label texts into indices through the ParameterList. Writing walks the
 * state the other way, turning indices back into labels. Pack info documents and category lists
 * are read through the same dictionary walk. Files are serialised with one fixed text format,
 * either to a string or through PresetFileReplacement.
 */
#include "presets/PresetParser.h"
#include "engine/processor/ParameterStateIds.h"

#include "engine/parameters/ParameterList.h"
#include "engine/text/TextCase.h"
#include "presets/PresetNumberText.h"

#include <cmath>

namespace
{
using parameterstate::idProperty;
using parameterstate::valueProperty;

// Text of an element: its first child's text, entities decoded, nothing trimmed.
juce::String elementText(const juce::XmlElement& element)
{
    // Only a text node as the first child counts; an element whose first child is another element
    // gives empty text.
    if (const auto* first = element.getFirstChildElement(); first != nullptr && first->isTextElement())
        return first->getText();
    return {};
}

bool hasText(const juce::XmlElement& element)
{
    const auto* first = element.getFirstChildElement();
    return first != nullptr && first->isTextElement();
}

// The dictionary of a document: the root's first child element, whatever the tags.
const juce::XmlElement* firstChildElementOf(const juce::XmlElement& root)
{
    // Text nodes such as the whitespace between tags are skipped, so indentation before the
    // dictionary does not hide it.
    for (auto* child : root.getChildIterator())
        if (! child->isTextElement())
            return child;
    return nullptr;
}

// Walks the dictionary of a preset or pack info document in order: visit(key, element)
// sees every element, a key element with the key it sets; returning false stops the walk.
template <typename Visit>
void visitDictionary(const juce::XmlElement* document, Visit&& visit)
{
    if (document == nullptr)
        return;
    const auto* dict = firstChildElementOf(*document);
    if (dict == nullptr)
        return;

    // The key stays set until the next key element, so each value element is seen with the key
    // before it; elements before any key see an empty key.
    juce::String currentKey;
    for (const auto* element : dict->getChildIterator())
    {
        if (element->isTextElement())
            continue;
        if (element->getTagName() == "key")
            currentKey = elementText(*element);
        if (! visit(currentKey, *element))
            return;
    }
}

juce::ValueTree childWithId(juce::ValueTree& tree, const juce::String& id)
{
    // Returns the first child whose id matches, or an invalid tree when none does, which callers
    // check before setting a property.
    for (auto child : tree)
        if (child[idProperty].toString() == id)
            return child;
    return {};
}

const Parameter* findParameter(ParameterList* list, const juce::String& id)
{
    if (list == nullptr)
        return nullptr;
    const auto key = id.toStdString();
    for (const auto* parameter : list->parameters)
        if (parameter != nullptr && parameter->name == key)
            return parameter;
    return nullptr;
}

// The leading integer of a value: a number is truncated toward zero, a text gives the
// integer it starts with.
juce::int64 indexOf(const juce::var& value)
{
    // "12abc" gives 12, 3.9 gives 3 and -2.5 gives -2; a non-finite number, or one past 1e15 in
    // magnitude, gives -1.
    if (value.isString())
        return value.toString().getLargeIntValue();
    const double number = static_cast<double>(value);
    if (! std::isfinite(number) || std::abs(number) > 1.0e15)
        return -1;
    return static_cast<juce::int64>(number);
}

void applyStringValue(ParameterList* list, juce::ValueTree& tree, const juce::String& key, const juce::String& text)
{
    const auto* parameter = findParameter(list, key);
    if (parameter == nullptr)
        return;

    // When the state has no child with this id, the label is still looked up but nothing is
    // written.
    auto child = childWithId(tree, key);
    if (parameter->links != nullptr)
    {
        const auto& links = *parameter->links;
        // The text is matched against each link's target name, and the position of the first match
        // is stored as text: "2" for the third link. A text that matches none leaves the default
        // value.
        for (size_t i = 0; i < links.size(); ++i)
            if (juce::String::fromUTF8(links[i].targetName.c_str()) == text)
            {
                if (child.isValid())
                    child.setProperty(valueProperty, juce::String(static_cast<juce::int64>(i)), nullptr);
                return;
            }
        return;
    }

    if ((parameter->flags & kFlagPresetStoresText) != 0)
    {
        // When no label matches, the stored value becomes "0" rather than keeping the default.
        juce::String found("0");
        if (std::isfinite(parameter->minValue) && std::isfinite(parameter->maxValue))
        {
            // Whole steps only; a range this wide is no list of labels.
            const auto first = static_cast<juce::int64>(parameter->minValue);
            // Steps up from minValue by one: with min 0 and max 3, the labels of 0, 1, 2 and 3 are
            // compared, and a match on the third stores "2". At most 100001 steps are tried.
            for (juce::int64 n = first; static_cast<float>(n) <= parameter->maxValue && n - first <= 100000; ++n)
                if (juce::String::fromUTF8(parameter->getText(static_cast<float>(n)).c_str()) == text)
                {
                    found = juce::String(n);
                    break;
                }
        }
        if (child.isValid())
            child.setProperty(valueProperty, found, nullptr);
    }
}
} // namespace

// Keys listed here have their string values copied into the result's extraStrings as well as
// applied.
PresetParser::PresetParser(std::vector<juce::String> stringKeys) : extraStringKeys(std::move(stringKeys))
{
}

PresetState PresetParser::readPreset(juce::ValueTree defaultState, const juce::XmlElement* document,
                                     ParameterList* parameterList)
{
    PresetState result;
    // A copy, so keys the document leaves out keep their default values and the caller's tree is
    // not changed.
    result.tree = defaultState.createCopy();

    visitDictionary(document,
                    [&](const juce::String& key, const juce::XmlElement& element)
                    {
                        const auto tag = element.getTagName();
                        if (tag == "real" || tag == "integer")
                        {
                            // Only finite numbers reach the state; anything else counts as a missing key.
                            const auto number = PresetNumberText::parseFinite(elementText(element));
                            if (! number.has_value())
                                return true;
                            // Numbers are stored as canonical text, so "1e-400" becomes "0" and
                            // "4.50" becomes "4.5".
                            if (auto child = childWithId(result.tree, key); child.isValid())
                                child.setProperty(valueProperty, PresetNumberText::canonical(*number), nullptr);
                        }
                        else if (tag == "string" && hasText(element))
                        {
                            // Only reached when the element has a text node, so an empty string
                            // element neither records an extra string nor changes a value.
                            const auto text = elementText(element);
                            for (const auto& extraKey : extraStringKeys)
                                if (extraKey == key)
                                    result.extraStrings[key] = text;
                            // Applied to extra keys as well; a key that matches no parameter
                            // changes nothing.
                            applyStringValue(parameterList, result.tree, key, text);
                        }
                        return true;
                    });
    return result;
}

juce::XmlElement* PresetParser::writePreset(juce::ValueTree state, ParameterList* parameterList,
                                            std::vector<juce::String> categories)
{
    // The caller owns the returned element; the dict is attached to it last, after all its
    // entries.
    auto plist = std::make_unique<juce::XmlElement>("plist");
    plist->setAttribute("version", 1.0);
    auto* dict = new juce::XmlElement("dict");

    if (! categories.empty())
    {
        // Category names are written in lower case, the same form readCategories returns.
        dict->createNewChildElement("key")->addTextElement("Categories");
        auto* array = dict->createNewChildElement("array");
        for (const auto& category : categories)
            array->createNewChildElement("string")->addTextElement(TextCase::lower(category));
    }

    // Custom entries go after the categories and before the parameter values.
    addCustomEntries(dict);

    // One key element and one value element per state child, in the state's order.
    for (const auto& child : state)
    {
        const auto id = child[idProperty].toString();
        const auto& value = child[valueProperty];
        const double number = static_cast<double>(value);

        juce::String valueText;
        const char* valueTag = "real";
        const auto* parameter = findParameter(parameterList, id);
        if (parameter != nullptr && parameter->links != nullptr)
        {
            // An index past the links keeps the number, so the value is not lost.
            const auto index = indexOf(value);
            // An index of 5 with three links, or -1 from a non-finite value, takes the else branch
            // and keeps the number.
            if (index >= 0 && static_cast<size_t>(index) < parameter->links->size())
            {
                valueText = juce::String::fromUTF8((*parameter->links)[static_cast<size_t>(index)].targetName.c_str());
                valueTag = "string";
            }
            else
            {
                valueText = PresetNumberText::format(number);
            }
        }
        else if (parameter != nullptr && (parameter->flags & kFlagPresetStoresText) != 0)
        {
            // The value's leading integer is passed to getText as a float, and the label it
            // returns is written in place of the number.
            valueText = juce::String::fromUTF8(parameter->getText(static_cast<float>(indexOf(value))).c_str());
            valueTag = "string";
        }
        else
        {
            // A value that is not a number would make the file unreadable for that key; leaving
            // the key out gives the same result on reading and keeps the file well-formed.
            if (! std::isfinite(static_cast<float>(number)))
                continue;
            // Only reached when the float is finite: 1e300 fits a double but overflows a float, so
            // its key is left out.
            valueText = PresetNumberText::format(number);
        }

        // The key is written only once the value text is known, so a skipped value leaves no key
        // without a value.
        dict->createNewChildElement("key")->addTextElement(id);
        // An empty text still gets its text node, so the element is written as a start tag
        // and an end tag.
        dict->createNewChildElement(valueTag)->addTextElement(valueText);
    }

    plist->addChildElement(dict);
    return plist.release();
}

void PresetParser::addCustomEntries(juce::XmlElement*)
{
}

void PresetParser::writeCustomState(juce::ValueTree)
{
}

void PresetParser::readCustomState(juce::XmlElement*)
{
}

// Every document read here is a pack; a missing document or dictionary still gives pack kind, idle
// state and empty fields.
PackInfo PresetParser::readPackInfo(const juce::XmlElement* document)
{
    PackInfo info;
    info.kind = DirectoryKind::pack;
    info.state = PackState::idle;

    // The desktop description wins in either order: coming after a plain one it overwrites it, and
    // coming before one this flag stops the overwrite.
    bool desktopDescriptionTaken = false;
    visitDictionary(document,
                    [&](const juce::String& key, const juce::XmlElement& element)
                    {
                        const auto tag = element.getTagName();
                        if (tag == "key")
                        {
                            // The maker's-pack key needs no value: its key element alone sets the
                            // flag.
                            if (key == "VantorPack")
                                info.makersPack = true;
                        }
                        else if (tag == "string")
                        {
                            const auto text = elementText(element);
                            if (key == "PackName")
                                info.name = text;
                            else if (key == "PackDescription" && ! desktopDescriptionTaken)
                                info.description = text;
                            else if (key == "PackDescription_desktop")
                            {
                                info.description = text;
                                desktopDescriptionTaken = true;
                            }
                            else if (key == "WebURL")
                                info.webUrl = juce::URL(text);
                            else if (key == "PackageURL")
                                info.packageUrl = juce::URL(text);
                        }
                        return true;
                    });
    return info;
}

juce::XmlElement::TextFormat PresetParser::fileFormat()
{
    // One format for both text and files: the default XML header, CRLF line ends, and attributes
    // wrapped at 60 columns.
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = true;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

juce::String PresetParser::toFileText(const juce::XmlElement& plist)
{
    juce::MemoryOutputStream out;
    plist.writeTo(out, fileFormat());
    return out.toUTF8();
}

PresetFileReplacement::Outcome PresetParser::replaceFile(const juce::XmlElement& plist, const juce::File& file)
{
    juce::MemoryOutputStream out;
    plist.writeTo(out, fileFormat());
    // The XML is serialised in memory first and handed whole to PresetFileReplacement::write,
    // which reports the outcome.
    return PresetFileReplacement::write(out.getData(), out.getDataSize(), file);
}

bool PresetParser::writeToFile(const juce::XmlElement& plist, const juce::File& file)
{
    // Every outcome other than written counts as a failure.
    return replaceFile(plist, file) == PresetFileReplacement::Outcome::written;
}

std::vector<juce::String> readCategories(const juce::XmlElement* document)
{
    std::vector<juce::String> categories;
    visitDictionary(document,
                    [&](const juce::String& key, const juce::XmlElement& element)
                    {
                        // Only an array under the Categories key is read; all other elements are
                        // passed over.
                        if (element.getTagName() != "array" || key != "Categories")
                            return true;
                        // Items without a text node are skipped and the others lower-cased;
                        // returning false then stops the walk, so a second Categories array is
                        // ignored.
                        for (const auto* item : element.getChildIterator())
                            if (! item->isTextElement() && hasText(*item))
                                categories.push_back(TextCase::lower(elementText(*item)));
                        return false;
                    });
    return categories;
}
