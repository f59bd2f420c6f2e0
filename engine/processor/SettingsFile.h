#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The per-user settings file: the product name under the product key and the favourites
// text. On Linux it lives in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config)/Vantor/Vantor Multiband Compressor/.
juce::String settingsFolderName();
juce::String settingsFileSuffix();
juce::String settingsLibrarySubFolder();
juce::String settingsProductKey();
juce::String favouritesKey();

juce::PropertiesFile::Options settingsFileOptions();
// Where the file of settingsFileOptions() lives on this system.
juce::File settingsFileLocation();

// Opens (and at once writes, so that it exists) the settings file; the caller owns it.
std::unique_ptr<juce::PropertiesFile> openSettingsFile();
std::unique_ptr<juce::PropertiesFile> openSettingsFile(const juce::File& file);
