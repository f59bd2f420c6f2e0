#pragma once

#include <juce_core/juce_core.h>

// Where the preset storage keeps its files. Levels below a root are created on demand.
//  - user data folder: <documents>/Vantor/Vantor Multiband Compressor[/sub]; the documents
//    folder is the one XDG names (~/Documents by default).
//  - common preset folder: <system root>/Vantor/Vantor Multiband Compressor/sub, with the
//    fixed system root /usr/share/vantor-audio (installed by packages, read-only for users).
// Both functions return the empty text when a level cannot be created or the root is unknown.
juce::String getUserDataFolder(const juce::String& subFolder);
juce::String getCommonPresetFolder(const juce::String& subFolder);

// A single folder or file name that stays where it is put: not empty, not "." or "..",
// no path separators, no control characters, at most the 255 bytes a file system holds.
bool isPlainFolderName(const juce::String& name);

// True when anything exists at the path or the folder (with its parents) could be created.
bool ensureDirectory(const juce::File& folder);

// The two roots, and a way for tests to move them elsewhere (an empty file restores the default).
class PresetFolderRoots
{
public:
    static juce::File documents();
    static juce::File system();
    static void overrideDocuments(const juce::File& folder);
    static void overrideSystem(const juce::File& folder);

    static constexpr const char* systemRootPath = "/usr/share/vantor-audio";
};
