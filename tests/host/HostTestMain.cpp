#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    // Crash-prone cases re-run in a fresh copy of this binary; fork would not carry JUCE's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const vantor::hosttest::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
