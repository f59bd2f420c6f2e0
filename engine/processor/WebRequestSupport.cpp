#include "engine/processor/WebRequestSupport.h"

bool WebRequestSupport::httpClientAvailable()
{
   #if JUCE_LINUX || JUCE_BSD
    static const bool available = []
    {
        // The framework takes the first of these names that opens, then needs its symbols.
        for (const auto* name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3" })
        {
            juce::DynamicLibrary library;
            if (library.open(name))
                return library.getFunction("curl_easy_init") != nullptr
                    && library.getFunction("curl_multi_init") != nullptr
                    && library.getFunction("curl_multi_perform") != nullptr;
        }
        return false;
    }();
    return available;
   #else
    return true;
   #endif
}
