#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's small icons as vector paths built in a box from (0, 0) to (width, height);
// the callers stroke or fill them. x and y are ignored (every caller passes 0).
class IconPath
{
public:
    virtual ~IconPath() = default;
    virtual juce::Path getPath(float x, float y, float width, float height) const = 0;
};

// A hooked arrow pointing left; the redo icon is its mirror image (mirroredForRedo).
class UndoPath : public IconPath
{
public:
    juce::Path getPath(float x, float y, float width, float height) const override;
    // The undo path of a box boxWidth wide mirrored about its vertical centre line.
    static juce::Path mirroredForRedo(const juce::Path& undo, float boxWidth);
};

// A die showing five.
class DicePath : public IconPath
{
public:
    juce::Path getPath(float x, float y, float width, float height) const override;
};

// An open box with an arrow leaving its upper right corner.
class WebUrlPath : public IconPath
{
public:
    juce::Path getPath(float x, float y, float width, float height) const override;
};

// A folder.
class PresetPackPath : public IconPath
{
public:
    juce::Path getPath(float x, float y, float width, float height) const override;
};

// A five-pointed star centred at (h / 2, h / 2): it uses the height for both axes.
class StarPath : public IconPath
{
public:
    juce::Path getPath(float x, float y, float width, float height) const override;
};
