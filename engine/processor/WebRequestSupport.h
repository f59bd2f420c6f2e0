#pragma once

#include <juce_core/juce_core.h>

// Shared guards for the product's web requests.
class WebRequestSupport
{
public:
    // JUCE loads libcurl lazily and dereferences a null symbol table when the library is
    // missing; every request first checks that one of the names it tries can be loaded.
    static bool httpClientAvailable();
};
