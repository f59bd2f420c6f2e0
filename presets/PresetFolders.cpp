#include "presets/PresetFolders.h"

#include "engine/text/Utf8Text.h"

#include <mutex>

namespace
{
std::mutex rootsLock;
juce::File documentsOverride;
juce::File systemOverride;

const char* const companyFolder = "Vantor";
const char* const productFolder = "Vantor Multiband Compressor";

// An unknown or relative root gives no folder at all: appending levels to an empty path
// would otherwise land at the working directory or the file-system root.
juce::String walk(const juce::File& root, std::initializer_list<juce::String> levels)
{
    if (root.getFullPathName().isEmpty() || ! juce::File::isAbsolutePath(root.getFullPathName()))
        return {};

    auto folder = root;
    for (const auto& level : levels)
    {
        if (! isPlainFolderName(level))
            return {};
        folder = folder.getChildFile(level);
        if (! ensureDirectory(folder))
            return {};
    }
    return folder.getFullPathName();
}
} // namespace

juce::File PresetFolderRoots::documents()
{
    {
        const std::lock_guard<std::mutex> guard(rootsLock);
        if (documentsOverride != juce::File())
            return documentsOverride;
    }
    // A home folder whose name is not UTF-8 gives no user folders at all.
    if (! Utf8Text::homeIsText())
        return {};
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
}

juce::File PresetFolderRoots::system()
{
    const std::lock_guard<std::mutex> guard(rootsLock);
    return systemOverride != juce::File() ? systemOverride : juce::File(systemRootPath);
}

void PresetFolderRoots::overrideDocuments(const juce::File& folder)
{
    const std::lock_guard<std::mutex> guard(rootsLock);
    documentsOverride = folder;
}

void PresetFolderRoots::overrideSystem(const juce::File& folder)
{
    const std::lock_guard<std::mutex> guard(rootsLock);
    systemOverride = folder;
}

bool isPlainFolderName(const juce::String& name)
{
    // File systems hold 255 bytes in a name, not 255 characters.
    if (name.isEmpty() || name == "." || name == ".." || name.getNumBytesAsUTF8() > 255)
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

bool ensureDirectory(const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (path.isEmpty())
        return false;
    if (folder.exists())
        return true;
    return folder.createDirectory().wasOk();
}

juce::String getUserDataFolder(const juce::String& subFolder)
{
    const auto root = PresetFolderRoots::documents();
    if (subFolder.isEmpty())
        return walk(root, { companyFolder, productFolder });
    return walk(root, { companyFolder, productFolder, subFolder });
}

juce::String getCommonPresetFolder(const juce::String& subFolder)
{
    // An empty sub-folder names the product folder itself.
    if (subFolder.isEmpty())
        return walk(PresetFolderRoots::system(), { companyFolder, productFolder });
    return walk(PresetFolderRoots::system(), { companyFolder, productFolder, subFolder });
}
