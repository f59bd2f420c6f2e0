#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE's message manager and singletons must exist for processors, timers and
// value trees; no display is needed for any of it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Processors made by the tests open settings and preset folders under the home
    // folder and start the update check: keep both off the real user's files and
    // off the network unless a test points them somewhere itself.
    // ctest runs many of these programs at once: a home of its own, named so that no other
    // process can pick it, and a temporary folder inside it, so that the tests' temporary
    // folders cannot collide with another program's either.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("vantor-test-home-" + juce::Uuid().toString());
    home.createDirectory();
    home.getChildFile("tmp").createDirectory();
    setenv("TMPDIR", home.getChildFile("tmp").getFullPathName().toRawUTF8(), 1);
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DOCUMENTS_DIR", home.getChildFile("Documents").getFullPathName().toRawUTF8(), 1);
    setenv("VANTOR_UPDATE_BASE_URL", "", 0);
    unsetenv("DISPLAY");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
