#include "engine/processor/WebRequestSupport.h"

bool WebRequestSupport::httpClientAvailable()
{
   #if JUCE_LINUX || JUCE_BSD
    static const bool available = []
    {
        // The framework takes the first of these names that opens, then needs its symbols.
        // The library stays loaded, as the framework keeps it: unloading it again would
        // drop what its dependencies set up when they were loaded.
        static auto* library = new juce::DynamicLibrary();
        for (const auto* name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3" })
            if (library->open(name))
                return library->getFunction("curl_easy_init") != nullptr
                    && library->getFunction("curl_multi_init") != nullptr
                    && library->getFunction("curl_multi_perform") != nullptr;
        return false;
    }();
    return available;
   #else
    return true;
   #endif
}
