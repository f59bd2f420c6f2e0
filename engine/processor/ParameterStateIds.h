#pragma once

#include <juce_core/juce_core.h>

// How a parameter's value is written in the state tree, in host states and in preset files:
// <PARAM id="..." value="..."/>.
namespace parameterstate
{
inline const juce::Identifier paramType { "PARAM" };
inline const juce::Identifier idProperty { "id" };
inline const juce::Identifier valueProperty { "value" };
} // namespace parameterstate
