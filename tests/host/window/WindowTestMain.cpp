#include "TemporaryHome.h"
#include "XInput.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <clocale>
#include <cstdio>

// Unlike the other host tests this one keeps DISPLAY: its windows need the X server the
// wrapper script started. Where the window tests are required (the test command), a run
// that could not drive a real window fails here instead of skipping test by test.
int main(int argc, char** argv)
{
    // As a C host does: the session's locale (LC_ALL=de_DE.UTF-8, tr_TR.UTF-8) holds for the
    // module too, so a run under one shows whether the editor reads and shows the same there.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    const vantor::hosttest::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    if (juce::SystemStats::getEnvironmentVariable("VANTOR_WINDOW_TESTS_REQUIRED", {}) == "1")
    {
        const auto missing = vantor::hosttest::missingWindowTestTools();
        if (missing.isNotEmpty())
        {
            std::fprintf(stderr, "The window tests are required here but cannot run: %s\n", missing.toRawUTF8());
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
