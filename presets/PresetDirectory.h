#pragma once

#include "presets/PackInfo.h"
#include "presets/PresetDirectoryDelegate.h"
#include "presets/PresetObject.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

class Preset;

// A directory of the preset browser: one of the three fixed ones or a pack. It lists the
// presets that registered with it (not owned) and can install its pack from an archive.
class PresetDirectory : public PresetObject, public juce::URL::DownloadTaskListener
{
public:
    // The fixed directories (kinds all, user, favourites take their fixed names) and the
    // folders of the factory archive.
    PresetDirectory(int kind, juce::String directoryName);
    // A pack folder on disk: named after the folder, upper-cased.
    explicit PresetDirectory(const juce::File& packFolder);
    ~PresetDirectory() override;

    // Full path of the pack's folder under the user's "Packs" folder, created on demand;
    // empty when the pack has no package address or its name is not a plain folder name.
    juce::String getPackFolder() const;

    // Marks the pack installed when its files are complete, otherwise starts downloading
    // the pack archive; the result arrives through finished() on the download thread.
    void installPack();

    // Download thread.
    void finished(juce::URL::DownloadTask* task, bool success) override;
    void progress(juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength) override;

    // The folder name a pack name may use, or empty when it could leave the packs folder.
    static juce::String safeFolderName(const juce::String& packName);

    PresetDirectoryDelegate* delegate = nullptr;
    PackInfo packInfo;
    juce::Image packImage;
    std::vector<Preset*> presets;  // registration order; not owned

    juce::URL downloadUrl;
    juce::File tempZipFile;
    std::unique_ptr<juce::URL::DownloadTask> downloadTask;

private:
    bool packFilesComplete() const;
    void announce();
};
