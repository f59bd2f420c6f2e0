#include "presets/UserDirectoryArtwork.h"

juce::Image UserDirectoryArtwork::load()
{
    return {};
}
