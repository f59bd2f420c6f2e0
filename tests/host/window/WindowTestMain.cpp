#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Unlike the other host tests this one keeps DISPLAY: its windows need the X server the
// wrapper script started.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const vantor::hosttest::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
