/*
 * Combines the list of registered presets with a pack install. installPack checks the files
 * already on disk, resolves the pack folder under the user's "Packs" folder, and starts a
 * PackDownloadTask that writes temp.zip with this object as its listener. finished() then unpacks
 * the archive through PackArchiveInstaller, deletes the zip, sets the state and announces it to
 * the delegate. progress() updates the fraction downloaded. State and progress live in packInfo's
 * atomics, so the editor can read them while the download thread writes.
 */
#include "presets/PresetDirectory.h"

#include "engine/processor/WebEndpoints.h"
#include "presets/PackArchiveInstaller.h"
#include "presets/PackDownloadTask.h"
#include "presets/Preset.h"
#include "presets/PresetFolders.h"

PresetDirectory::PresetDirectory(int kind, juce::String directoryName) : PresetObject(std::move(directoryName))
{
    isDirectory = 1;
    packInfo.kind = kind;
    // Only the three fixed kinds replace directoryName; packs and archive folders keep the name
    // given.
    switch (kind)
    {
        case DirectoryKind::all: name = "ALL"; break;
        case DirectoryKind::user: name = "USER"; break;
        case DirectoryKind::favourites: name = "FAVOURITES"; break;
        default: break;
    }
}

PresetDirectory::PresetDirectory(const juce::File& packFolder)
    : PresetDirectory(DirectoryKind::pack,
                      PresetObject::upperCaseName(
                          packFolder.getFullPathName().fromLastOccurrenceOf("\\", false, false)))
{
    // The Windows separator is what the name is cut at; on this system the folder's own
    // name is the part after the last "/".
    name = name.fromLastOccurrenceOf("/", false, false);
    filePath = packFolder.getFullPathName();
}

PresetDirectory::~PresetDirectory()
{
    // Reset inside the destructor body, while this is still a whole PresetDirectory, because the
    // task's listener callbacks are virtual and use its members.
    downloadTask.reset();
}

juce::String PresetDirectory::safeFolderName(const juce::String& packName)
{
    // "../x" or "A/B" gives empty, and callers treat that as no folder.
    return isPlainFolderName(packName) ? packName : juce::String();
}

juce::String PresetDirectory::getPackFolder() const
{
    if (packInfo.packageUrl.toString(true).isEmpty())
        return {};
    const auto folderName = safeFolderName(name);
    const auto packs = getUserDataFolder("Packs");
    if (folderName.isEmpty() || packs.isEmpty())
        return {};
    const auto folder = juce::File(packs).getChildFile(folderName);
    // Creates the folder on disk even though the method is const.
    ensureDirectory(folder);
    return folder.getFullPathName();
}

bool PresetDirectory::packFilesComplete() const
{
    // A pack with no registered presets counts as complete.
    for (const auto* preset : presets)
    {
        if (preset->filePath.isEmpty())
            return false;
        const juce::File file(preset->filePath);
        // A zero-length file counts as missing, so the pack is downloaded again.
        if (! file.existsAsFile() || file.getSize() <= 0)
            return false;
    }
    return true;
}

void PresetDirectory::announce()
{
    if (delegate != nullptr)
        delegate->directoryUpdated(this);
}

void PresetDirectory::installPack()
{
    packInfo.state = PackState::downloading;

    const auto packageText = packInfo.packageUrl.toString(true);
    // A download needs an existing absolute pack path and a package address.
    if (filePath.isEmpty() || ! juce::File::isAbsolutePath(filePath) || ! juce::File(filePath).exists()
        || packageText.isEmpty())
        return;

    // When every listed file is present and non-empty, the pack is marked installed with no
    // download.
    if (packFilesComplete())
    {
        packInfo.state = PackState::installed;
        announce();
        return;
    }

    const auto packFolder = getPackFolder();
    if (packFolder.isEmpty())
    {
        packInfo.state = PackState::failed;
        announce();
        return;
    }

    // The previous task is destroyed before tempZipFile and downloadUrl, which it uses, are
    // replaced.
    downloadTask.reset();
    tempZipFile = juce::File(packFolder).getChildFile("temp.zip");
    const auto prefix = WebEndpoints::packDownloadPrefix();
    const auto address = prefix.isEmpty() ? packageText : prefix + packageText.replaceFirstOccurrenceOf("https://", "");
    downloadUrl = juce::URL(address);
    packInfo.downloadProgress = 0.0f;
    // Callbacks from this task arrive on its own thread.
    downloadTask = std::make_unique<PackDownloadTask>(downloadUrl, tempZipFile, this);
}

void PresetDirectory::finished(juce::URL::DownloadTask* task, bool success)
{
    bool installedOk = false;
    const auto packFolder = getPackFolder();
    // Unpacking needs the success flag, a task, HTTP status 200 and a pack folder, so an error
    // page that downloads fine is never unpacked.
    if (success && task != nullptr && task->statusCode() == 200 && packFolder.isNotEmpty())
        installedOk = PackArchiveInstaller::install(tempZipFile, juce::File(packFolder));

    // The zip is deleted whether or not the install worked.
    tempZipFile.deleteFile();
    packInfo.state = installedOk ? PackState::installed : PackState::failed;
    if (installedOk)
        packInfo.downloadProgress = 1.0f;
    announce();
}

void PresetDirectory::progress(juce::URL::DownloadTask*, juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    // Servers need not announce a length; the bar then stays where it is.
    if (totalLength <= 0)
        return;
    // 512 of 2048 bytes gives 0.25; more bytes than announced is held at 1.
    packInfo.downloadProgress =
        juce::jlimit(0.0f, 1.0f, static_cast<float>(bytesDownloaded) / static_cast<float>(totalLength));
}
