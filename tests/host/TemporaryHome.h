#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace vantor::hosttest
{
// The module writes presets and settings below the user's home and asks the maker's
// update endpoints: keep all of it inside a temporary home and away from the network.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        // Death-test children run in the parent's home and leave it to the parent.
        if (const char* inherited = std::getenv(variable))
        {
            root = juce::File(juce::String::fromUTF8(inherited));
            return;
        }
        // A name no other test program running at the same time can pick, and a temporary
        // folder of its own inside it.
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("vantor-host-test-" + juce::Uuid().toString());
        root.createDirectory();
        root.getChildFile("tmp").createDirectory();
        owner = true;
        setenv(variable, root.getFullPathName().toRawUTF8(), 1);
        setenv("TMPDIR", root.getChildFile("tmp").getFullPathName().toRawUTF8(), 1);
        setenv("HOME", root.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", root.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
        // An empty update base turns the update check off.
        setenv("VANTOR_UPDATE_BASE_URL", "", 0);
    }

    ~TemporaryHome()
    {
        if (owner)
            root.deleteRecursively();
    }

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
    static constexpr const char* variable = "VANTOR_HOST_TEST_HOME";
    juce::File root;
    bool owner = false;
};
} // namespace vantor::hosttest
