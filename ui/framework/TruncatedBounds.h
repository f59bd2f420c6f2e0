#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Lays a component out at a layout's float rectangle, each value cut to whole pixels.
inline void setBoundsTruncated(juce::Component& c, float x, float y, float w, float h)
{
    c.setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}
