#include "presets/PresetManager.h"

#include "engine/processor/PresetManagerDelegate.h"
#include "engine/text/XmlCharacters.h"
#include "presets/FolderEntries.h"
#include "presets/PresetFolders.h"
#include "presets/PresetName.h"
#include "presets/PresetNameLength.h"
#include "presets/PresetOrder.h"
#include "presets/OutsideFile.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFileSnapshot.h"
#include "presets/PresetValuesMatch.h"
#include "presets/SaveFileName.h"
#include "presets/UserDirectoryArtwork.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_set>
#include <cstring>

#include <sys/stat.h>

namespace
{
const juce::String presetsSubFolder { "Presets" };
constexpr auto scanPause = std::chrono::milliseconds(4);
constexpr std::size_t maxPackImageBytes = 16 << 20;

// The part after the first "/", or all of it when there is none.
juce::String afterFirstSlash(const juce::String& text)
{
    return text.containsChar('/') ? text.fromFirstOccurrenceOf("/", false, false) : text;
}

// The categories of a preset file, or nothing when the file cannot be read as a preset.
std::optional<std::vector<juce::String>> readCategoriesOf(const juce::File& file)
{
    const auto document = PresetDocument::fromFile(file);
    if (document == nullptr)
        return std::nullopt;
    return readCategories(document.get());
}

bool isFolder(const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).isDirectory();
}

// What tells a file's contents apart from their last reading without reading them: its
// identity, size and times to the nanosecond (a rewrite within the same second included).
using FileStamp = std::array<std::int64_t, 6>;

FileStamp stampOf(const struct stat& info)
{
    return { static_cast<std::int64_t>(info.st_ino),         static_cast<std::int64_t>(info.st_size),
             static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
             static_cast<std::int64_t>(info.st_ctim.tv_sec), static_cast<std::int64_t>(info.st_ctim.tv_nsec) };
}

// Saving never writes a control, not even at an end where the name rule would drop it.
bool hasAsciiControl(const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || c == 0x7f)
            return true;
    return false;
}

struct PresetFile
{
    juce::File file;
    juce::String name;       // the file's name without the extension, as spelled on disk
    juce::String upperName;  // the name the list shows
    juce::String key;        // what it is compared by: one key, one preset
    FileStamp stamp;
};

// The files of a folder that may hold presets, in file-name order: regular files named
// "<name>.<extension>" with the extension spelled as saving writes it, whose name the
// product could have saved once read under the name rule (PresetName); characters that hide
// text inside a name keep no file out of the list: it is the user's, and so is a name of any
// length the folder holds, whatever length its composed form takes. Several may hold one
// name in different cases or spellings; which of them the
// list shows depends on which can be read (firstReadableOfEachName). Hidden files are
// skipped: a save's temporary copy is one, and so is whatever a user hid. One stat per
// candidate, and nothing per entry that cannot be a preset: a folder of thousands of
// presets is read on the message thread.
std::vector<PresetFile> presetFilesIn(const juce::File& folder, const juce::String& extension, PresetNameMemo& names)
{
    std::vector<PresetFile> found;
    if (folder == juce::File() || extension.isEmpty())
        return found;
    const auto suffix = "." + extension;
    std::vector<juce::String> fileNames;
    for (auto& fileName : FolderEntries::namesIn(folder, FolderEntries::Hidden::skipped))
        if (fileName.endsWith(suffix))
            fileNames.push_back(std::move(fileName));
    std::sort(fileNames.begin(), fileNames.end());

    found.reserve(fileNames.size());
    for (const auto& fileName : fileNames)
    {
        auto name = fileName.dropLastCharacters(suffix.length());
        const auto& forms = names.formsOf(name);
        if (PresetManager::whyNotAFileName(forms.canonical).isNotEmpty() || hasAsciiControl(name))
            continue;
        auto file = folder.getChildFile(fileName);
        struct stat info {};
        if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG(info.st_mode))
            continue;
        found.push_back({ std::move(file), std::move(name), forms.shown, forms.key, stampOf(info) });
    }
    return found;
}

// What one reading of a preset file gives: its categories, or nothing when it cannot be read.
using CategoriesReading = std::optional<std::vector<juce::String>>;

// One name is one preset: of the files that hold a name in different spellings, the first in
// file-name order that can be read. One that cannot be read hides no other: the list could
// only fail to load it. Names in `taken` are skipped, and those chosen are added to it.
template <typename Read>
std::vector<std::pair<const PresetFile*, std::vector<juce::String>>>
    firstReadableOfEachName(const std::vector<PresetFile>& candidates, std::unordered_set<juce::String>& taken, Read&& read)
{
    std::vector<std::pair<const PresetFile*, std::vector<juce::String>>> chosen;
    chosen.reserve(candidates.size());
    for (const auto& candidate : candidates)
    {
        if (taken.count(candidate.key) != 0)
            continue;
        if (CategoriesReading categories = read(candidate))
        {
            taken.insert(candidate.key);
            chosen.emplace_back(&candidate, std::move(*categories));
        }
    }
    return chosen;
}

juce::Image loadPackImage(const juce::File& file)
{
    const auto contents = OutsideFile::read(file, maxPackImageBytes);
    if (contents.status != OutsideFile::Status::ok)
        return {};
    return juce::ImageFileFormat::loadFrom(contents.data.getData(), contents.data.getSize());
}

juce::String favouriteLine(const Preset& preset)
{
    return preset.directory->name + "/" + preset.name + "\n";
}
} // namespace

PresetManager::PresetManager(std::string fileExtension, const void* data, std::size_t size, std::string defaultPreset,
                             PresetParser* presetParser)
    : parser(presetParser), extension(std::move(fileExtension)), defaultPresetName(std::move(defaultPreset)),
      archiveData(data), archiveSize(size)
{
    userDirectory = new PresetDirectory(DirectoryKind::user, "USER");
    directories.push_back(new PresetDirectory(DirectoryKind::all, "ALL"));
    directories.push_back(new PresetDirectory(DirectoryKind::favourites, "FAVOURITES"));
    directories.push_back(userDirectory);
}

PresetManager::~PresetManager()
{
    keepScanning = false;
    scanWake.notify_all();
    tasks.clear();  // waits for the scan

    for (auto* preset : presets)
        delete preset;
    presets.clear();
    for (auto* directory : directories)
        delete directory;
    directories.clear();
    parser.reset();
    archive.reset();
    archiveStream.reset();
}

void PresetManager::initialise(PresetManagerDelegate* processor, DSPKernel* kernel, juce::ValueTree defaultParameterState)
{
    delegate = processor;
    defaultState = defaultParameterState;
    attachKernel(kernel);

    if (mode == archiveMode)
    {
        if (archiveData != nullptr && archiveSize > 0)
        {
            archiveStream = std::make_unique<juce::MemoryInputStream>(archiveData, archiveSize, false);
            archive = std::make_unique<juce::ZipFile>(archiveStream.get(), false);
            importArchive();
        }
    }
    else if (mode == packFolderMode)
    {
        scanPackFolders();
    }

    addDefaultPresetAndSort();
    refreshUserPresets();
    extensionStep1();
    extensionStep2();

    userDirectory->packInfo.name = "User Presets";
    userDirectory->packInfo.description = "Your own amazing presets!";
    userDirectory->packImage = UserDirectoryArtwork::load();

    if (! defaultPresetName.empty())
        loadDefaultPreset();

    startCategoryScan();
}

void PresetManager::importArchive()
{
    PresetDirectory* folder = nullptr;
    const auto extensionText = juce::String(extension);
    for (int i = 0; i < archive->getNumEntries(); ++i)
    {
        const auto* entry = archive->getEntry(i);
        if (entry == nullptr)
            continue;
        const auto& entryName = entry->filename;

        if (entryName == "Presets/")
            continue;

        if (entryName.endsWithChar('/'))
        {
            const auto name = afterFirstSlash(PresetObject::upperCaseName(entryName.dropLastCharacters(1)));
            folder = new PresetDirectory(DirectoryKind::pack, name);
            folder->delegate = this;
            directories.push_back(folder);
            continue;
        }

        // Entries before the first folder entry have nowhere to go.
        if (folder == nullptr)
            continue;

        if (extension.empty() || entryName.contains(extensionText))
        {
            auto name = entryName.dropLastCharacters(static_cast<int>(extension.size()) + 1);
            name = PresetObject::upperCaseName(afterFirstSlash(afterFirstSlash(name)));
            addArchivePreset(i, folder, name);
        }
        else if (entryName.contains("packInfo.plist"))
        {
            folder->packInfo = parser->readPackInfo(PresetDocument::fromZipEntry(*archive, i).get());
        }
        else if (entryName.contains("packImage.png"))
        {
            std::unique_ptr<juce::InputStream> stream(archive->createStreamForEntry(i));
            folder->packImage = stream != nullptr ? juce::ImageFileFormat::loadFrom(*stream) : juce::Image();
        }
    }
}

void PresetManager::addArchivePreset(int entryIndex, PresetDirectory* folder, const juce::String& name)
{
    auto categories = readCategories(PresetDocument::fromZipEntry(*archive, entryIndex).get());
    auto* preset = new Preset(name, folder, { folder->name }, std::move(categories));
    preset->kind = PresetKind::archive;
    preset->zipEntryIndex = entryIndex;
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    presets.push_back(preset);
}

void PresetManager::scanPackFolders()
{
    const auto rootPath = getCommonPresetFolder(presetsSubFolder);
    if (! isFolder(rootPath))
        return;

    for (const auto& packName : FolderEntries::namesIn(juce::File(rootPath), FolderEntries::Hidden::listed))
    {
        const auto packFolder = juce::File(rootPath).getChildFile(packName);
        if (! packFolder.isDirectory())
            continue;
        auto* directory = new PresetDirectory(packFolder);
        directory->delegate = this;
        directories.push_back(directory);

        // Listed only when readable. What this reading finds is not kept: the scan sets every
        // listed preset's categories, the pack's among them.
        std::unordered_set<juce::String> names;
        PresetNameMemo fileNames;
        const auto files = presetFilesIn(packFolder, juce::String(extension), fileNames);
        for (const auto& [listed, categories] :
             firstReadableOfEachName(files, names, [](const PresetFile& f) { return readCategoriesOf(f.file); }))
            addPackFilePreset(listed->file, directory);
        if (const auto file = packFolder.getChildFile("packInfo.plist"); file.existsAsFile())
            directory->packInfo = parser->readPackInfo(PresetDocument::fromFile(file).get());
        if (const auto file = packFolder.getChildFile("packImage.png"); file.existsAsFile())
            directory->packImage = loadPackImage(file);
    }
}

void PresetManager::addPackFilePreset(const juce::File& file, PresetDirectory* directory)
{
    // Categories come later, from the scan.
    auto* preset = new Preset(file, PresetName::shown(file.getFileNameWithoutExtension()), directory,
                              { directory->name }, {});
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    presets.push_back(preset);
}

void PresetManager::addDefaultPresetAndSort()
{
    std::sort(directories.begin(), directories.end(), compareDirectories);
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    std::stable_sort(presets.begin(), presets.end(), comparePresets);
    presets.insert(presets.begin(), Preset::createDefaultEntry(directories.front()));
}

void PresetManager::sortPresets()
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    std::stable_sort(presets.begin(), presets.end(), comparePresets);
}

juce::File PresetManager::getPresetsFolder() const
{
    const auto path = getUserDataFolder(presetsSubFolder);
    return isFolder(path) ? juce::File(path) : juce::File();
}

juce::File PresetManager::getLegacyFolder() const
{
    const auto path = getUserDataFolder({});
    return isFolder(path) ? juce::File(path) : juce::File();
}

void PresetManager::rereadUserPresets()
{
    bool wasListed = false;
    {
        // A file that a restore found holding the values before the list had it counts as listed.
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        wasListed = currentPreset != nullptr || ! fileInUse.isEmpty();
    }
    const bool wasInUse = ! getCurrentPresetIdentity().isEmpty();
    refreshUserPresets();
    // The preset in use lost its file: its values belong to no preset that can be loaded
    // again, which the header and the host state show, still under its name. Nor need they
    // be what a file of its name that came back holds (another instance wrote it anew).
    if (wasInUse && wasListed != (getCurrentPreset() != nullptr))
        modified = true;
    markModifiedUnlessItsFileHoldsItsValues();
}

void PresetManager::rememberFileInUse()
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    fileInUse = currentPreset != nullptr && currentPreset->kind == PresetKind::user
                    ? PresetFileSnapshot::take(juce::File(currentPreset->filePath), PresetDocument::maxBytes)
                    : PresetFileSnapshot();
}

void PresetManager::markModifiedUnlessItsFileHoldsItsValues()
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    if (currentPreset == nullptr || currentPreset->kind != PresetKind::user || modified.load())
        return;
    // Another file now carries its name (its own was deleted or renamed), or another program
    // or instance wrote its file anew: the values in use are no longer what the list offers
    // under that name.
    if (! fileInUse.isStillHeldBy(juce::File(currentPreset->filePath), PresetDocument::maxBytes))
    {
        modified = true;
        presetChanged = true;
    }
}

void PresetManager::refreshUserPresets()
{
    // Read the folder first; the list changes only afterwards, in one step.
    struct Found
    {
        juce::File file;
        juce::String name;
        std::vector<juce::String> categories;
    };
    std::vector<Found> found;
    std::unordered_map<juce::String, ReadFile> readNow;
    // A file that cannot be read as a preset is not listed: loading it could only fail.
    // One that has not changed since the last reading keeps what that reading found.
    const auto categoriesOf = [this, &readNow](const PresetFile& listed) -> CategoriesReading {
        const auto& path = listed.file.getFullPathName();
        if (const auto known = readUserFiles.find(path); known != readUserFiles.end() && known->second.stamp == listed.stamp)
        {
            // Moved over, not copied: the next reading starts from what this one found.
            auto entry = readNow.insert(readUserFiles.extract(known)).position;
            return entry->second.categories;
        }
        auto categories = readCategoriesOf(listed.file);
        if (categories.has_value())
            readNow[path] = { listed.stamp, *categories };
        return categories;
    };
    const auto folder = getPresetsFolder();
    if (folder != juce::File())
    {
        // A name in the presets folder hides the older folder's file of that name.
        const auto listed = presetFilesIn(folder, juce::String(extension), userFileNames);
        const auto older = presetFilesIn(getLegacyFolder(), juce::String(extension), userFileNames);
        userFileNames.readingEnded();
        readNow.reserve(listed.size() + older.size());
        found.reserve(listed.size() + older.size());
        std::unordered_set<juce::String> names;
        names.reserve(listed.size() + older.size());
        for (const auto* candidates : { &listed, &older })
            for (auto& [entry, categories] : firstReadableOfEachName(*candidates, names, categoriesOf))
                found.push_back({ entry->file, entry->upperName, std::move(categories) });
    }
    readUserFiles.swap(readNow);

    {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        // The current and requested presets are found again by identity: the old objects go,
        // and one name is one file, whatever the case of the file's name is now.
        const bool currentIsUser = currentPreset != nullptr ? currentPreset->kind == PresetKind::user
                                                            : missingPresetInUse.isUserPreset();
        const auto inUse = shownPresetInUse();
        const auto requested = requestedPreset != nullptr && requestedPreset->kind == PresetKind::user
                                   ? std::optional<PresetIdentity>(PresetIdentity::of(*requestedPreset))
                                   : std::nullopt;

        std::vector<Preset*> kept;
        kept.reserve(presets.size() + found.size());
        // Every user preset goes: unregistered from their directory at once rather than
        // each searching the whole list as it is deleted.
        userDirectory->presets.clear();
        for (auto* preset : presets)
        {
            if (preset->kind == PresetKind::user)
                delete preset;
            else
                kept.push_back(preset);
        }
        presets.swap(kept);
        ++presetObjectsGeneration;

        for (auto& entry : found)
            presets.push_back(createUserPreset(entry.file, entry.name, userDirectory, std::move(entry.categories)));
        std::stable_sort(presets.begin(), presets.end(), comparePresets);

        const auto findUserPreset = [this](const PresetIdentity& identity) -> Preset* {
            for (auto* preset : presets)
                if (preset->kind == PresetKind::user && identity.matches(*preset))
                    return preset;
            return nullptr;
        };
        if (requested.has_value())
            requestedPreset = findUserPreset(*requested);
        if (currentIsUser)
        {
            const bool wasListed = currentPreset != nullptr;
            currentPreset = findUserPreset(inUse.identity);
            if (currentPreset != nullptr)
            {
                missingPresetInUse = {};
                missingPresetCategories.clear();
                missingPresetStoredName.clear();
                if (! wasListed)
                {
                    // Its file is back: the list shows it as the preset in use again.
                    if (requestedPreset == nullptr)
                        requestedPreset = currentPreset;
                    presetChanged = true;
                }
            }
            else if (wasListed)
            {
                keepMissingPresetInUse(inUse.identity, inUse.categories, inUse.storedName);
            }
        }
    }

    presetListChanged = true;
    if (delegate != nullptr && folder != juce::File())
        delegate->recallFavourites();
}

void PresetManager::addUserPreset(const juce::File& file, const juce::String& name)
{
    auto* preset = createUserPreset(file, name, userDirectory, readCategoriesOf(file).value_or(std::vector<juce::String>()));
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    presets.push_back(preset);
}

void PresetManager::attachKernel(DSPKernel*) {}
void PresetManager::presetLoaded(Preset*, PresetState) {}
void PresetManager::extensionStep1() {}
void PresetManager::extensionStep2() {}

bool PresetManager::loadPreset(Preset* preset)
{
    if (preset == nullptr)
        return false;
    Preset* previousRequest = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        previousRequest = requestedPreset;
        requestedPreset = preset;
        if (preset == currentPreset)
            return false;
    }

    auto* parameterList = delegate != nullptr ? delegate->getParameterList() : nullptr;
    PresetState state;
    PresetFileSnapshot loadedFile;
    if (preset->kind == PresetKind::user || preset->kind == PresetKind::packFile || preset->kind == PresetKind::archive)
    {
        std::unique_ptr<juce::XmlElement> document;
        if (preset->kind == PresetKind::archive)
        {
            if (archive != nullptr)
                document = PresetDocument::fromZipEntry(*archive, preset->zipEntryIndex);
        }
        else
        {
            // The bytes the values come from are remembered: the preset stays unmodified only
            // while its file holds them.
            loadedFile = PresetFileSnapshot::take(juce::File(preset->filePath), PresetDocument::maxBytes);
            if (! loadedFile.isEmpty())
                document = PresetDocument::fromBytes(loadedFile.bytes().getData(), loadedFile.bytes().getSize());
        }
        // A file that is gone or cannot be read changes nothing: the current values stay.
        if (document == nullptr)
        {
            const std::lock_guard<std::recursive_mutex> guard(listLock);
            requestedPreset = previousRequest;
            return false;
        }
        state = parser->readPreset(defaultState, document.get(), parameterList);
    }
    else
    {
        state.tree = defaultState.createCopy();
    }

    if (delegate != nullptr)
        delegate->replaceState(state.tree);
    // After the replacement: the parameter listener raised `modified` while taking it over.
    modified = false;
    presetChanged = true;
    presetLoaded(preset, state);
    setCurrentAndRequested(preset, preset);
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    fileInUse = std::move(loadedFile);
    return true;
}

void PresetManager::setCurrentAndRequested(Preset* current, Preset* requested)
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    currentPreset = current;
    requestedPreset = requested;
    fileInUse = {};
    missingPresetInUse = {};
    missingPresetCategories.clear();
    missingPresetStoredName.clear();
}

PresetIdentity PresetManager::presetInUse() const
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    return currentPreset != nullptr ? PresetIdentity::of(*currentPreset) : missingPresetInUse;
}

PresetManager::ShownPresetInUse PresetManager::shownPresetInUse() const
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    if (currentPreset != nullptr)
        return { PresetIdentity::of(*currentPreset), currentPreset->categories, storedNameOf(*currentPreset) };
    return { missingPresetInUse, missingPresetCategories, missingPresetStoredName };
}

void PresetManager::keepMissingPresetInUse(PresetIdentity identity, std::vector<juce::String> categories,
                                           juce::String storedName)
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    currentPreset = nullptr;
    if (requestedPreset != nullptr && identity.matches(*requestedPreset))
        requestedPreset = nullptr;
    missingPresetInUse = std::move(identity);
    missingPresetCategories = std::move(categories);
    missingPresetStoredName = std::move(storedName);
    fileInUse = {};
    presetChanged = true;
}

bool PresetManager::selectPresetByName(juce::String name, bool load)
{
    Preset* found = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        const auto it = std::find_if(presets.begin(), presets.end(), [&](const Preset* p) { return PresetName::same(p->name, name); });
        if (it == presets.end())
            return false;
        found = *it;
        if (! load)
        {
            setCurrentAndRequested(found, found);
            rememberFileInUse();
            return true;
        }
    }
    // Loads run on the message thread, the only one that deletes presets.
    loadPreset(found);
    return true;
}

void PresetManager::loadDefaultPreset()
{
    // The default name means the product's own preset: a user preset that shares the name
    // does not take its place in every new instance.
    const auto wanted = PresetObject::upperCaseName(juce::String(defaultPresetName));
    Preset* builtIn = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        const auto it = std::find_if(presets.begin(), presets.end(), [&](const Preset* p) {
            return p->name == wanted && p->kind != PresetKind::user;
        });
        builtIn = it != presets.end() ? *it : nullptr;
    }
    if (builtIn != nullptr)
        loadPreset(builtIn);
    else
        selectPresetByName(wanted, true);
}

bool PresetManager::restorePresetInUse(const PresetIdentity& identity, const juce::String& storedName)
{
    auto wanted = identity;
    wanted.name = PresetName::shown(identity.name);
    // Unmodified only when the preset in use would load the values the restore left now.
    const auto held = delegate != nullptr ? delegate->copyState() : juce::ValueTree();
    const auto markModifiedUnlessItHoldsThem = [this, &held] {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        if (! modified.load() && delegate != nullptr
            && ! PresetValuesMatch::presetHolds({ currentPreset, &fileInUse, archiveData, archiveSize }, *parser,
                                                defaultState, *delegate, held))
        {
            modified = true;
            presetChanged = true;
        }
    };
    if (wanted.isEmpty())
    {
        markModifiedUnlessItHoldsThem();
        return false;
    }
    // Another instance may have saved a user preset since this one read the folders: the file
    // they hold now for its name counts all the same (read outside the list's lock).
    juce::File unlistedFile;
    if (wanted.kind.isEmpty() || wanted.isUserPreset())
    {
        bool listed = false;
        {
            const std::lock_guard<std::recursive_mutex> guard(listLock);
            listed = std::any_of(presets.begin(), presets.end(), [&](const Preset* p) { return wanted.matches(*p); });
        }
        const auto key = PresetName::key(wanted.name);
        const auto presetsFolder = getPresetsFolder();
        for (const auto& folder : { presetsFolder, getLegacyFolder() })
        {
            if (listed || presetsFolder == juce::File() || folder == juce::File() || unlistedFile != juce::File())
                continue;
            const auto file = userPresetFileFor(wanted.name, folder);
            if (file.getParentDirectory() == folder && file.existsAsFile()
                && PresetName::key(file.getFileNameWithoutExtension()) == key)
                unlistedFile = file;
        }
    }
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    presetChanged = true;
    auto it = std::find_if(presets.begin(), presets.end(), [&](const Preset* p) { return wanted.matches(*p); });
    if (it == presets.end())
        it = std::find_if(presets.begin(), presets.end(), [&](const Preset* p) { return wanted.matchesInAnyPack(*p); });
    if (it == presets.end())
    {
        // Saved again, it takes the name as its file spelled it, when the state holds that
        // (earlier versions' states hold only the name as listed).
        // A name its file gave, at whatever length the file system took.
        const auto storedCanonical = PresetName::canonical(storedName);
        const bool storedNameFits = whyNotAFileName(storedCanonical).isEmpty()
                                    && ! PresetName::hidesText(storedCanonical)
                                    && PresetName::same(storedName, wanted.name);
        keepMissingPresetInUse(wanted, {}, storedNameFits ? storedName : identity.name);
        requestedPreset = nullptr;
        if (auto onDisk = PresetFileSnapshot::take(unlistedFile, PresetDocument::maxBytes); ! onDisk.isEmpty())
        {
            // That user preset: the next reading lists it, and a save writes it as spelled on disk.
            missingPresetInUse.kind = "user";
            missingPresetInUse.pack.clear();
            missingPresetStoredName = unlistedFile.getFileNameWithoutExtension();
            fileInUse = std::move(onDisk);
        }
        // No preset holds these values any more, unless its file does: the header and the next
        // saved state say so.
        markModifiedUnlessItHoldsThem();
        if (modified.load())
            fileInUse = {};
        return false;
    }
    setCurrentAndRequested(*it, *it);
    // The values are the state's: unmodified only while the file holds what it holds now,
    // and only when it holds them now.
    rememberFileInUse();
    markModifiedUnlessItHoldsThem();
    return true;
}

PresetIdentity PresetManager::getCurrentPresetIdentity() const { return presetInUse(); }

juce::String PresetManager::storedNameOf(const Preset& preset)
{
    if (preset.kind != PresetKind::user || preset.filePath.isEmpty())
        return preset.name;
    // The file is "<name>.<extension>": what follows the last dot is the extension.
    return juce::File(preset.filePath).getFileNameWithoutExtension();
}

juce::String PresetManager::getCurrentPresetStoredName() const
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    return currentPreset != nullptr ? storedNameOf(*currentPreset) : missingPresetStoredName;
}

bool PresetManager::valuesMayDifferFromPresetInUse() const
{
    if (modified.load())
        return true;
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    // A preset in use that is not listed holds them only when a restore found its file holding them.
    return currentPreset == nullptr && ! missingPresetInUse.isEmpty() && fileInUse.isEmpty();
}

juce::String PresetManager::getCurrentPresetName() const { return presetInUse().name; }

std::vector<juce::String> PresetManager::getCurrentPresetCategories() const
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    return currentPreset != nullptr ? currentPreset->categories : missingPresetCategories;
}

Preset* PresetManager::getCurrentPreset() const
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    return currentPreset;
}

Preset* PresetManager::getRequestedPreset() const
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    return requestedPreset;
}

std::vector<juce::String> PresetManager::getCategories(const Preset* preset) const
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    return preset != nullptr ? preset->categories : std::vector<juce::String>();
}

std::vector<Preset*> PresetManager::getVisiblePresets() const
{
    const auto directoryName = selectedDirectory != nullptr ? selectedDirectory->name : juce::String("ALL");
    // Folded as names are compared, not through the host's locale: in the "C" locale only
    // ASCII letters would change case, and an accent may come composed or not.
    const auto search = PresetName::folded(searchText);

    const std::lock_guard<std::recursive_mutex> guard(listLock);
    std::vector<Preset*> visible;
    for (auto* preset : presets)
    {
        if (std::find(preset->tags.begin(), preset->tags.end(), directoryName) == preset->tags.end())
            continue;
        if (! selectedCategories.empty())
        {
            const auto shared = std::find_first_of(selectedCategories.begin(), selectedCategories.end(),
                                                   preset->categories.begin(), preset->categories.end());
            if (shared == selectedCategories.end())
                continue;
        }
        if (search.isNotEmpty() && ! PresetName::folded(preset->name).contains(search))
            continue;
        visible.push_back(preset);
    }
    return visible;
}

juce::String PresetManager::whyNotAFileName(const juce::String& canonicalName)
{
    if (canonicalName.isEmpty())
        return "the name is blank";
    // Dots are plain characters ("FADE OUT.."), except where they would leave the folder
    // ("." and ".." are names of folders) or hide the file from the scan (a leading dot).
    if (canonicalName.containsOnly(". ") || canonicalName.startsWithChar('.'))
        return "the name cannot be a file name";
    for (auto p = canonicalName.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || c == 0x7f || (c < 0x80 && std::strchr("<>:\"/\\|?*", static_cast<int>(c)) != nullptr))
            return "the name cannot be a file name";
        // The host state and the settings file name the preset: XML that cannot carry it
        // would not restore at all.
        if (! XmlCharacters::isAllowed(c))
            return "the name holds characters that are not text";
    }
    return {};
}

juce::String PresetManager::whyNotAPresetName(const juce::String& name)
{
    const auto canonicalName = PresetName::canonical(name);
    if (const auto reason = whyNotAFileName(canonicalName); reason.isNotEmpty())
        return reason;
    if (! PresetNameLength::fitsANewName(canonicalName))
        return "the name is too long";
    if (PresetName::hidesText(canonicalName))
        return "the name holds characters that do not show";
    return {};
}

bool PresetManager::isValidPresetName(const juce::String& name) { return whyNotAPresetName(name).isEmpty(); }

bool PresetManager::savePresetAs(juce::String name, std::vector<juce::String> categories)
{
    if (delegate == nullptr)
        return refuse("there is nothing to save");
    name = PresetName::canonical(name);
    if (const auto reason = whyNotAFileName(name); reason.isNotEmpty())
        return refuse(reason);
    const auto folder = getPresetsFolder();
    if (folder == juce::File())
        return refuse("the presets folder cannot be created");

    auto target = userPresetFileFor(name, folder);
    if (target.getParentDirectory() != folder)
        return refuse("the name cannot be a file name");
    if (! target.existsAsFile())
    {
        // Nothing holds the name: a new file, under the spelling SaveFileName chooses.
        const auto fileName = SaveFileName::anew(name, presetInUse().isUserPreset() ? getCurrentPresetStoredName()
                                                                                   : juce::String(),
                                                 juce::String(extension));
        if (fileName.isEmpty())
            return refuseForGood("the name is too long");
        target = folder.getChildFile(fileName);
    }
    // A file already holding such a name is the user's and may be saved again; no new one.
    if (PresetName::hidesText(name) && ! target.existsAsFile())
        return refuse("the name holds characters that do not show");
    if (target.isDirectory())
        return refuse("a folder of that name is in the way");

    // Cleared before the state is copied, so that an edit arriving while the file is written
    // marks the saved preset modified again.
    const bool wasModified = modified.exchange(false);
    const std::unique_ptr<juce::XmlElement> document(
        parser->writePreset(delegate->copyState(), delegate->getParameterList(), std::move(categories)));
    // Written beside the target and moved over it: a failed write leaves the old file.
    const auto written = document != nullptr ? PresetParser::replaceFile(*document, target)
                                             : PresetFileReplacement::Outcome::notWritable;
    if (written != PresetFileReplacement::Outcome::written)
    {
        if (wasModified)
            modified = true;
        return refuse(PresetFileReplacement::reasonFor(written));
    }

    deleteLegacyPresetFiles(name);
    refreshUserPresets();

    // The processor holds what was just written, so the saved preset becomes current as it
    // is: a load would only reset the sound and the undo history.
    Preset* saved = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        for (auto* preset : presets)
            if (preset->kind == PresetKind::user && juce::File(preset->filePath) == target)
            {
                saved = preset;
                break;
            }
    }
    if (saved != nullptr)
    {
        setCurrentAndRequested(saved, saved);
        rememberFileInUse();
        presetChanged = true;
    }
    else if (wasModified || getCurrentPreset() == nullptr)
        modified = true;  // written, but not listed: nothing in the list holds these values
    return true;
}

juce::File PresetManager::userPresetFileFor(const juce::String& name, const juce::File& folder) const
{
    // What the folder holds now, not what the list was read from: another program or
    // instance may have renamed, removed or written the file since. One name is one file,
    // whatever its case: the one the list would show (the first in file-name order that can
    // be read), else the first that holds the name.
    const auto wanted = PresetName::key(name);
    std::vector<PresetFile> holders;
    PresetNameMemo fileNames;
    for (auto& listed : presetFilesIn(folder, juce::String(extension), fileNames))
        if (listed.key == wanted)
            holders.push_back(std::move(listed));
    if (holders.empty())
        return folder.getChildFile(name + "." + juce::String(extension));
    std::unordered_set<juce::String> names;
    const auto shown = firstReadableOfEachName(holders, names, [](const PresetFile& f) { return readCategoriesOf(f.file); });
    return shown.empty() ? holders.front().file : shown.front().first->file;
}

bool PresetManager::overwritesUserPreset(const juce::String& name) const
{
    if (whyNotAFileName(PresetName::canonical(name)).isNotEmpty())
        return false;
    {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        for (const auto* preset : presets)
            if (preset->kind == PresetKind::user && PresetName::same(preset->name, name))
                return true;
    }
    return userFileHolds(name);
}

bool PresetManager::userFileHolds(const juce::String& name) const
{
    if (whyNotAFileName(PresetName::canonical(name)).isNotEmpty())
        return false;
    const auto wanted = PresetName::key(name);
    PresetNameMemo fileNames;
    for (const auto& folder : { getPresetsFolder(), getLegacyFolder() })
        for (const auto& listed : presetFilesIn(folder, juce::String(extension), fileNames))
            if (listed.key == wanted)
                return true;
    return false;
}

void PresetManager::deleteLegacyPresetFiles(const juce::String& name) const
{
    const auto legacy = getLegacyFolder();
    if (legacy == juce::File())
        return;
    const auto wanted = PresetName::key(name);
    for (const auto& fileName : FolderEntries::namesIn(legacy, FolderEntries::Hidden::skipped))
        if (const auto file = legacy.getChildFile(fileName); fileName.endsWith("." + juce::String(extension))
            && PresetName::key(file.getFileNameWithoutExtension()) == wanted && file.existsAsFile())
            file.deleteFile();
}

PresetFileRemoval::Asked PresetManager::deleteQuestion(const Preset* preset) const
{
    // Read under the lock, as rememberFileInUse reads the file in use.
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    if (preset == nullptr || preset->kind != PresetKind::user
        || std::find(presets.begin(), presets.end(), preset) == presets.end())
        return {};
    return PresetFileRemoval::Asked::take(juce::File(preset->filePath), PresetDocument::maxBytes,
                                          preset == currentPreset ? fileInUse : PresetFileSnapshot());
}

bool PresetManager::deletePreset(Preset* preset) { return deletePreset(preset, deleteQuestion(preset)); }

bool PresetManager::deletePreset(Preset* preset, const PresetFileRemoval::Asked& asked)
{
    if (preset == nullptr || preset->kind != PresetKind::user || preset->filePath.isEmpty()
        || std::find(presets.begin(), presets.end(), preset) == presets.end())
        return refuseForGood("only user presets can be deleted");

    const auto folder = getPresetsFolder();
    const auto legacy = getLegacyFolder();
    const auto inFolder = [](const juce::File& file, const juce::File& f) {
        return f != juce::File() && file.getParentDirectory() == f;
    };
    const auto deletable = [&](const Preset& p) {
        const juce::File file(p.filePath);
        return (inFolder(file, folder) || inFolder(file, legacy)) && file.existsAsFile();
    };
    // The preset in use as the user was shown it, before a re-read below may find its name in
    // another spelling (a file of its name that differs by case or by a character that draws
    // nothing): deleted, it stays in use under the name the user knew.
    std::optional<ShownPresetInUse> shown;
    {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        if (preset == currentPreset)
            shown = shownPresetInUse();
    }
    if (! deletable(*preset))
    {
        // Another program may have renamed the file (a change of case, say) since the list was
        // read: the preset of this name the folder holds now, which the removal below judges.
        preset = findUserPresetAfterRereading(PresetIdentity::of(*preset));
        if (preset == nullptr || ! deletable(*preset))
            return refuseForGood("its file is already gone");
    }
    const juce::File file(preset->filePath);
    const bool inPresetsFolder = inFolder(file, folder);

    // The file goes only while it holds the bytes asked about, whichever file it is (a reading
    // of the folder may have taken another for the preset, or another program written into
    // it). A folder that cannot be written now may be writable later: the same delete may succeed.
    switch (PresetFileRemoval::remove(file, asked, PresetDocument::maxBytes))
    {
        case PresetFileRemoval::Outcome::removed: break;
        case PresetFileRemoval::Outcome::notTheFileAsked: return refuseForGood("its file is already gone");
        case PresetFileRemoval::Outcome::notRemoved: return refuse("the presets folder cannot be written");
    }
    // The older copy would otherwise take the deleted preset's place in the list.
    if (inPresetsFolder)
        deleteLegacyPresetFiles(preset->name);

    // The deleted preset, when it was the one in use, stays in use by its identity: the
    // processor still holds its values, and the host state must not name another preset.
    // Another file of its name that the list takes now holds other values.
    refreshUserPresets();
    {
        // Under the name it was shown with, not the spelling a re-read found for it.
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        if (shown.has_value() && currentPreset == nullptr && missingPresetInUse.isSamePresetAs(shown->identity))
            keepMissingPresetInUse(shown->identity, shown->categories, shown->storedName);
    }
    markModifiedUnlessItsFileHoldsItsValues();
    saveFavourites();
    return true;
}

Preset* PresetManager::findUserPresetAfterRereading(const PresetIdentity& identity)
{
    rereadUserPresets();
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    for (auto* preset : presets)
        if (preset->kind == PresetKind::user && identity.matches(*preset))
            return preset;
    return nullptr;
}

bool PresetManager::refuse(juce::String reason)
{
    refusal = std::move(reason);
    refusalLasting = false;
    return false;
}

bool PresetManager::refuseForGood(juce::String reason)
{
    refuse(std::move(reason));
    refusalLasting = true;
    return false;
}

std::set<juce::String> PresetManager::favouriteLines() const
{
    const std::lock_guard<std::recursive_mutex> guard(listLock);
    std::set<juce::String> lines;
    for (const auto* preset : presets)
        if (preset->favourite)
            lines.insert(favouriteLine(*preset));
    return lines;
}

std::set<juce::String> PresetManager::userPresetFileNames() const
{
    std::set<juce::String> names;
    PresetNameMemo fileNames;
    for (const auto& folder : { getPresetsFolder(), getLegacyFolder() })
        for (const auto& listed : presetFilesIn(folder, juce::String(extension), fileNames))
            names.insert(listed.upperName);
    return names;
}

void PresetManager::saveFavourites()
{
    if (delegate == nullptr)
        return;

    // This instance's own changes since the last sync...
    const auto mine = favouriteLines();
    std::set<juce::String> added, removed;
    std::set_difference(mine.begin(), mine.end(), favouritesBaseline.begin(), favouritesBaseline.end(),
                        std::inserter(added, added.end()));
    std::set_difference(favouritesBaseline.begin(), favouritesBaseline.end(), mine.begin(), mine.end(),
                        std::inserter(removed, removed.end()));

    // ...applied to what is stored now, which another instance may have written meanwhile.
    const auto loadsBefore = favouritesLoads;
    delegate->recallFavourites();
    const auto stored = favouritesLoads != loadsBefore ? lastFavouritesText : juce::String();
    if (favouritesLoads == loadsBefore)
        loadFavourites({});

    for (auto* preset : presets)
    {
        const auto line = favouriteLine(*preset);
        if (added.count(line) != 0 && ! preset->favourite)
            preset->setFavourite(true);
        else if (removed.count(line) != 0 && preset->favourite)
            preset->setFavourite(false);
    }

    juce::String text;
    for (const auto* preset : presets)
        if (preset->favourite)
            text << favouriteLine(*preset);

    // Lines for user presets that another instance saved and this one has not listed yet.
    const auto known = [this](const juce::String& line) {
        return std::any_of(presets.begin(), presets.end(), [&](const Preset* p) { return favouriteLine(*p) == line; });
    };
    juce::StringArray storedLines;
    storedLines.addTokens(stored, "\n", "\"");
    std::set<juce::String> userFiles;
    bool userFilesRead = false;
    for (const auto& storedLine : storedLines)
    {
        const auto line = storedLine + "\n";
        if (storedLine.isEmpty() || ! storedLine.startsWith("USER/") || known(line) || removed.count(line) != 0
            || text.contains(line))
            continue;
        if (! userFilesRead)
        {
            userFiles = userPresetFileNames();
            userFilesRead = true;
        }
        if (userFiles.count(storedLine.fromFirstOccurrenceOf("/", false, false)) != 0)
            text << line;
    }

    favouritesBaseline = favouriteLines();
    // A mark that could not be kept does not stay: the marks go back to what is stored.
    if (! delegate->storeFavourites(text))
        loadFavourites(stored);
}

void PresetManager::loadFavourites(juce::String text)
{
    ++favouritesLoads;
    lastFavouritesText = text;

    std::vector<std::pair<juce::String, juce::String>> pairs;
    juce::StringArray lines;
    lines.addTokens(text, "\n", "\"");
    if (text.isEmpty())
        lines.clear();
    for (const auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens(line, "/", "\"");
        // A user preset's name as the list shows it now: an earlier version kept more of
        // what shows nothing at its end.
        if (line.isNotEmpty() && parts.size() == 2)
            pairs.emplace_back(parts[0], parts[0] == userDirectory->name ? PresetName::shown(parts[1]) : parts[1]);
    }

    const std::lock_guard<std::recursive_mutex> guard(listLock);
    for (auto* preset : presets)
    {
        preset->setFavourite(false);
        for (const auto& [directoryName, presetNameInLine] : pairs)
            if (presetNameInLine == preset->name && directoryName == preset->directory->name)
            {
                preset->setFavourite(true);
                break;
            }
    }
    favouritesBaseline = favouriteLines();
}

void PresetManager::directoryUpdated(PresetDirectory*)
{
    packsChanged = true;
}

bool PresetManager::handOverPresetList()
{
    // Cleared first so that a directory update arriving meanwhile is not lost.
    if (! packsChanged.exchange(false))
        return false;
    sortPresets();
    if (delegate != nullptr)
        delegate->recallFavourites();
    presetListChanged = true;
    return true;
}

void PresetManager::startCategoryScan()
{
    tasks.push_back(std::async(std::launch::async, [this] { scanCategories(); }));
}

void PresetManager::waitForCategoryScan()
{
    for (auto& task : tasks)
        if (task.valid())
            task.wait();
}

void PresetManager::scanCategories()
{
    // Paths, not presets: the message thread may replace the user presets meanwhile. Each
    // path finds its presets through an index of the list, built again only when the list's
    // preset objects were replaced, so that a preset costs the same however many there are.
    std::vector<juce::String> paths;
    std::unordered_multimap<juce::String, Preset*> presetsByPath;
    std::uint64_t indexedGeneration = 0;
    const auto index = [&] {
        presetsByPath.clear();
        presetsByPath.reserve(presets.size());
        for (auto* preset : presets)
            if (preset->kind != PresetKind::archive && preset->filePath.isNotEmpty())
                presetsByPath.emplace(preset->filePath, preset);
        indexedGeneration = presetObjectsGeneration;
    };
    {
        const std::lock_guard<std::recursive_mutex> guard(listLock);
        paths.reserve(presets.size());
        for (const auto* preset : presets)
            paths.push_back(preset->kind != PresetKind::archive ? preset->filePath : juce::String());
        index();
    }

    for (const auto& path : paths)
    {
        // The archive's presets come with their categories: nothing to read, no pause.
        if (path.isEmpty())
            continue;
        // A file that became unreadable keeps the categories it was listed with.
        if (const auto categories = readCategoriesOf(juce::File(path)))
        {
            const std::lock_guard<std::recursive_mutex> guard(listLock);
            if (indexedGeneration != presetObjectsGeneration)
                index();
            const auto [first, last] = presetsByPath.equal_range(path);
            for (auto it = first; it != last; ++it)
                it->second->categories = *categories;
        }

        std::unique_lock<std::mutex> wait(scanWaitLock);
        if (scanWake.wait_for(wait, scanPause, [this] { return ! keepScanning.load(); }))
            return;
    }
}
