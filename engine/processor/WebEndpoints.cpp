#include "engine/processor/WebEndpoints.h"

#include "engine/text/Utf8Text.h"

namespace
{
juce::String withTrailingSlash(juce::String base)
{
    return base.endsWithChar('/') ? base : base + "/";
}

// A value that is not UTF-8 names no address: it counts as unset, which is what an unsafe
// address comes to as well.
bool environmentValue(const char* variable, juce::String& value)
{
    if (const auto text = Utf8Text::environmentValue(variable))
    {
        value = text->trim();
        return true;
    }
    return false;
}
} // namespace

juce::String WebEndpoints::updateBaseSettingsKey()
{
    return juce::String("update") + "Server";
}

juce::String WebEndpoints::updateBase(const juce::PropertySet* settings)
{
    // The environment first: it is how a test run or an offline setup turns the check off,
    // whatever a settings file left behind says.
    juce::String fromEnvironment;
    if (environmentValue(updateBaseVariable, fromEnvironment))
    {
        if (fromEnvironment.isEmpty())
            return {};
        if (isSafeWebAddress(fromEnvironment))
            return withTrailingSlash(fromEnvironment);
    }
    if (settings != nullptr)
    {
        const auto fromSettings = settings->getValue(updateBaseSettingsKey()).trim();
        if (isSafeWebAddress(fromSettings))
            return withTrailingSlash(fromSettings);
    }
    return defaultUpdateBase;
}

juce::String WebEndpoints::versionAddress(const juce::String& base)
{
    return base.isEmpty() ? juce::String() : withTrailingSlash(base) + "latest-version";
}

juce::String WebEndpoints::helpAddress(const juce::String& base)
{
    return base.isEmpty() ? juce::String() : withTrailingSlash(base) + "help-address";
}

juce::String WebEndpoints::updateParameterName()
{
    return juce::String("prod") + "uct";
}

juce::String WebEndpoints::packDownloadPrefix()
{
    juce::String fromEnvironment;
    if (environmentValue(packPrefixVariable, fromEnvironment)
        && (fromEnvironment.isEmpty() || isSafeWebAddress(fromEnvironment)))
        return fromEnvironment;
    return defaultPackDownloadPrefix;
}

bool WebEndpoints::isSafeWebAddress(const juce::String& text, int maxLength)
{
    if (text.isEmpty() || text.length() > maxLength)
        return false;
    if (! (text.startsWith("https://") || text.startsWith("http://")))
        return false;
    if (text.fromFirstOccurrenceOf("://", false, false).isEmpty())
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Printable ASCII only; anything a shell or a browser command line could read as
        // more than one argument or as a command is refused.
        if (c <= 0x20 || c >= 0x7f)
            return false;
        if (juce::String("\"'`\\<>|;$^{}").containsChar(c))
            return false;
    }
    return true;
}
