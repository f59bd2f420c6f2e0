#include "engine/processor/SettingsFile.h"

namespace
{
const char* const productName = "Vantor Multiband Compressor";
}

juce::String settingsFolderName()
{
    return juce::String("Van") + "tor";
}

juce::String settingsFileSuffix()
{
    return juce::String("sett") + "ings";
}

juce::String settingsLibrarySubFolder()
{
    return juce::String("Application ") + "Support";
}

juce::String settingsProductKey()
{
    return juce::String("prod") + "uct";
}

juce::String favouritesKey()
{
    return juce::String("favour") + "ites";
}

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName;
    options.filenameSuffix = settingsFileSuffix();
    options.folderName = settingsFolderName() + "/" + productName;
    options.osxLibrarySubFolder = settingsLibrarySubFolder();
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}

juce::File settingsFileLocation()
{
    const auto options = settingsFileOptions();
   #if JUCE_LINUX || JUCE_BSD
    // JUCE would put the folder straight into the home folder; the XDG configuration
    // folder is where such files belong.
    juce::File configHome;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && juce::File::isAbsolutePath(xdg))
        configHome = juce::File(xdg);
    else
        configHome = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
    return configHome.getChildFile(options.folderName)
        .getChildFile(options.applicationName)
        .withFileExtension(options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile()
{
    return openSettingsFile(settingsFileLocation());
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile(const juce::File& file)
{
    auto settings = std::make_unique<juce::PropertiesFile>(file, settingsFileOptions());
    settings->setValue(settingsProductKey(), juce::String(productName));
    const juce::ScopedLock lock(settings->getLock());
    settings->saveIfNeeded();
    return settings;
}
