#include "presets/PackInfo.h"

PackInfo& PackInfo::operator=(const PackInfo& other)
{
    if (this != &other)
    {
        state = other.state.load();
        kind = other.kind;
        name = other.name;
        description = other.description;
        // Copied into a new URL and moved in: JUCE's copy assignment of a URL copies its empty
        // post data with memcpy from a null pointer.
        webUrl = juce::URL(other.webUrl);
        packageUrl = juce::URL(other.packageUrl);
        downloadProgress = other.downloadProgress.load();
        makersPack = other.makersPack;
    }
    return *this;
}
