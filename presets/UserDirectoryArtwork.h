#pragma once

#include <juce_graphics/juce_graphics.h>

// The artwork of the "USER" directory, decoded from the module's data; a null image when
// the data is missing or no image format recognises it.
class UserDirectoryArtwork
{
public:
    static juce::Image load();
};
