/*
 * Decodes the embedded USER artwork bytes through whichever image format recognises them.
 */
#include "presets/UserDirectoryArtwork.h"

#include <BinaryData.h>

juce::Image UserDirectoryArtwork::load()
{
    return juce::ImageFileFormat::loadFrom(BinaryData::UserPresetsImage_png,
                                           static_cast<size_t>(BinaryData::UserPresetsImage_pngSize));
}
