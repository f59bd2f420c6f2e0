#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Every web address the product asks: the update check's two endpoints and the prefix of
// pack downloads. The update base can be redirected by the settings file (key
// updateBaseSettingsKey) or the environment (VANTOR_UPDATE_BASE_URL), the pack prefix by
// VANTOR_PACK_BASE_URL; only http and https addresses are taken from either.
class WebEndpoints
{
public:
    static constexpr const char* defaultUpdateBase = "https://www.vantor-audio.com/api/v1/";
    static constexpr const char* defaultPackDownloadPrefix = "https://www.vantor-audio.com/packs/fetch/";
    static constexpr const char* updateBaseVariable = "VANTOR_UPDATE_BASE_URL";
    static constexpr const char* packPrefixVariable = "VANTOR_PACK_BASE_URL";

    static juce::String updateBaseSettingsKey();
    // Settings file first, then the environment, then the built-in address; ends in "/".
    // Empty when the environment variable is set to the empty text: no update requests.
    static juce::String updateBase(const juce::PropertySet* settings);
    // Empty for an empty base.
    static juce::String versionAddress(const juce::String& base);
    static juce::String helpAddress(const juce::String& base);
    // The name of the update check's one query parameter.
    static juce::String updateParameterName();

    // Prefix put before a pack's package address (without its "https://"); may be empty
    // when the environment sets it so, which requests the package address itself.
    static juce::String packDownloadPrefix();

    // A trimmed single-line http(s) address of at most maxLength characters without quotes,
    // blanks, control characters or shell-special characters; these are the only addresses
    // handed to the system browser or used as request bases.
    static bool isSafeWebAddress(const juce::String& text, int maxLength = 512);
};
