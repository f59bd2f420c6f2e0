/*
 * Parses outside XML with expat into a JUCE element tree after checking its size, zero bytes, a
 * byte order mark and its UTF-8. TreeBuilder receives expat's callbacks through the user-data
 * pointer and keeps a stack of open elements. Text collects on the innermost element and becomes a
 * child when a child element starts or the element ends. A doctype, an entity declaration or a
 * processing instruction calls refuse, which stops the parser, so XML_Parse fails and takeRoot
 * yields null. The builder refers to the parser but does not own it.
 */
#include "presets/OutsideXml.h"

#include "engine/text/Utf8Text.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Elements are built bottom-up: children collect in a vector and are handed to their
// parent when it closes, so that a document of many siblings costs linear time.
struct OpenElement
{
    // Children are attached only when this element closes.
    std::unique_ptr<juce::XmlElement> element;
    std::vector<std::unique_ptr<juce::XmlElement>> children;
    // Raw UTF-8 text gathered since the last child element started or this element opened.
    std::string text;
};

class TreeBuilder
{
public:
    explicit TreeBuilder(XML_Parser p) : parser(p) {}

    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*>(user)->start(name, attributes);
    }

    static void XMLCALL onEnd(void* user, const XML_Char*) { static_cast<TreeBuilder*>(user)->end(); }

    static void XMLCALL onText(void* user, const XML_Char* text, int length)
    {
        auto& self = *static_cast<TreeBuilder*>(user);
        // Text outside the document element has nowhere to go and is dropped; expat may split one
        // run of text over several calls, so the calls are appended.
        if (! self.open.empty())
            self.open.back().text.append(text, static_cast<std::size_t>(length));
    }

    static void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*>(user)->refuse();
    }

    static void XMLCALL onInstruction(void* user, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*>(user)->refuse();
    }

    static void XMLCALL onEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                            const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*>(user)->refuse();
    }

    // Null after any refusal, even if a root had already been completed.
    std::unique_ptr<juce::XmlElement> takeRoot() { return refused ? nullptr : std::move(root); }

private:
    void refuse()
    {
        refused = true;
        // XML_FALSE makes the stop final, and XML_Parse then returns an error.
        XML_StopParser(parser, XML_FALSE);
    }

    void start(const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;
        // open holds the current ancestors, so with maxDepth 64 the 65th level of nesting is
        // refused.
        if (static_cast<int>(open.size()) >= OutsideXml::maxDepth)
            return refuse();

        // Text before a child is flushed first so it keeps its place among the children.
        if (! open.empty())
            flushText(open.back());

        auto element = std::make_unique<juce::XmlElement>(juce::String::fromUTF8(name));
        int count = 0;
        // Expat passes attributes as name, value pairs ending with a null name.
        for (auto** attribute = attributes; attribute[0] != nullptr; attribute += 2)
        {
            // Example: 64 attributes pass; the 65th makes count 65 and refuses.
            if (++count > OutsideXml::maxAttributes)
                return refuse();
            // Expat has refused repeated names already.
            element->setAttribute(juce::Identifier(juce::String::fromUTF8(attribute[0])),
                                  juce::String::fromUTF8(attribute[1]));
        }
        open.push_back({ std::move(element), {}, {} });
    }

    void end()
    {
        if (refused || open.empty())
            return;
        auto& top = open.back();
        flushText(top);
        // Prepending the children in reverse leaves them in document order.
        for (auto child = top.children.rbegin(); child != top.children.rend(); ++child)
            top.element->prependChildElement(child->release());
        auto finished = std::move(top.element);
        open.pop_back();
        // The element whose close empties the stack is the document element.
        if (open.empty())
            root = std::move(finished);
        else
            open.back().children.push_back(std::move(finished));
    }

    static void flushText(OpenElement& element)
    {
        if (element.text.empty())
            return;
        // Text made only of spaces, tabs and line breaks is discarded.
        const bool blank = element.text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (! blank)
            element.children.push_back(std::unique_ptr<juce::XmlElement>(juce::XmlElement::createTextElement(
                juce::String::fromUTF8(element.text.data(), static_cast<int>(element.text.size())))));
        element.text.clear();
    }

    XML_Parser parser;
    std::vector<OpenElement> open;
    std::unique_ptr<juce::XmlElement> root;
    bool refused = false;
};

struct ParserDeleter
{
    // Lets unique_ptr free the parser on every return from parse.
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
} // namespace

bool OutsideXml::isStrictUtf8(const void* data, std::size_t size)
{
    return Utf8Text::isValid(data, size);
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse(const void* data, std::size_t size)
{
    // The size is checked before the cut at a zero byte, so maxBytes bounds the input as given.
    if (data == nullptr || size == 0 || size > maxBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*>(data);
    // Everything from the first zero byte on is ignored.
    if (const auto* zero = static_cast<const char*>(std::memchr(bytes, 0, size)))
        size = static_cast<std::size_t>(zero - bytes);
    // A UTF-8 byte order mark is skipped and never reaches expat.
    if (size >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }
    // Empty after those cuts, or not strict UTF-8, is refused.
    if (size == 0 || ! isStrictUtf8(bytes, size))
        return nullptr;

    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (parser == nullptr)
        return nullptr;

    TreeBuilder builder(parser.get());
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), TreeBuilder::onStart, TreeBuilder::onEnd);
    XML_SetCharacterDataHandler(parser.get(), TreeBuilder::onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), TreeBuilder::onDoctype);
    XML_SetEntityDeclHandler(parser.get(), TreeBuilder::onEntityDeclaration);
    XML_SetProcessingInstructionHandler(parser.get(), TreeBuilder::onInstruction);
    // Parameter entities are never expanded, so no external DTD part is read.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // All input goes in one final call; size is at most maxBytes, so the cast to int cannot
    // overflow. A refusal also makes this return an error.
    if (XML_Parse(parser.get(), bytes, static_cast<int>(size), XML_TRUE) != XML_STATUS_OK)
        return nullptr;
    return builder.takeRoot();
}
