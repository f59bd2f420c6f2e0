#pragma once

#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "presets/PresetDirectoryDelegate.h"
#include "presets/PresetFileRemoval.h"
#include "presets/PresetFileSnapshot.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetNameMemo.h"
#include "presets/PresetParser.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <map>
#include <unordered_map>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class DSPKernel;
class PresetManagerDelegate;

// Owns every preset and directory the browser lists, loads presets into the processor,
// saves and deletes user presets, keeps the favourite marks and raises the flags that the
// processor and the editor poll.
//
// Threads:
//  - message thread: every operation, and the only thread that changes the two lists;
//  - the category scan's worker: works on a snapshot of file paths and writes presets'
//    categories under listLock, looking each preset up again by its path in an index of
//    the list that it builds again whenever the preset objects were replaced;
//  - any thread: the four flags (atomics), the getters of the current and requested presets,
//    getCategories, restorePresetInUse and selectPresetByName without a load (a host may
//    restore its state on a thread of its own). The current and requested presets change
//    under listLock; code on other threads than the message thread reads them through the
//    getters.
//
// The preset in use is held by identity beside the entry it resolves to: a re-read of the
// folder, a vanished file, a delete or a restore leave its name, so the header, the host
// state and a question of the browser keep naming the preset the values came from.
// Readers of `categories` other than this class use getCategories.
class PresetManager : public PresetDirectoryDelegate
{
public:
    static constexpr int archiveMode = 3;
    static constexpr int packFolderMode = 4;

    // archiveData stays owned by the caller (the module's data) and must outlive the manager.
    PresetManager(std::string fileExtension, const void* archiveData, std::size_t archiveSize,
                  std::string defaultPreset, PresetParser* presetParser);
    ~PresetManager() override;

    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // Once, by the processor's constructor, after every parameter has its default.
    void initialise(PresetManagerDelegate* processor, DSPKernel* kernel, juce::ValueTree defaultParameterState);

    // PresetDirectoryDelegate: any thread.
    void directoryUpdated(PresetDirectory* directory) override;

    // Hands the preset's values to the processor; false for null or the current preset.
    virtual bool loadPreset(Preset* preset);
    // Product hooks; they do nothing here.
    virtual void attachKernel(DSPKernel* kernel);
    virtual void presetLoaded(Preset* preset, PresetState state);
    virtual void extensionStep1();
    virtual void extensionStep2();

    // The first preset whose name equals name upper-cased; loads it or only selects it.
    // Without a load, any thread.
    bool selectPresetByName(juce::String name, bool load);
    // A host restore: makes the preset the state names current and requested without loading
    // it: the one identity matches (its name upper-cased), else one of its name and kind in
    // another pack. When none does, that preset stays the one in use by its identity, marked
    // modified, so the header and the next saved state still name it; false then. An empty
    // name changes nothing. storedName, the name as its file spelled it, is what a save of such
    // a preset writes under; states of earlier versions lack it (the identity's name then).
    // Any thread.
    bool restorePresetInUse(const PresetIdentity& identity, const juce::String& storedName = {});

    // The presets that pass the directory, category and search filters, in list order.
    std::vector<Preset*> getVisiblePresets() const;

    // Writes the processor's state as a user preset. False for a name that is not a plain
    // file name, when the presets folder is missing or the file cannot be written; an
    // earlier copy is replaced only after the new one is complete. After a save the saved
    // preset is current and requested and not modified: the processor holds its values.
    bool savePresetAs(juce::String name, std::vector<juce::String> categories);
    // Whether saving under name would replace a user preset: one of that name is listed, or
    // a file holds the name now (userFileHolds).
    bool overwritesUserPreset(const juce::String& name) const;
    // Whether a file in the user folders holds name now, in any case or spelling: what a save
    // under that name writes over or removes. Read from the folders at this moment, not from
    // the list, which may be older.
    bool userFileHolds(const juce::String& name) const;
    // What a DELETE question about preset, opened now, is about: the bytes of the file the list
    // shows that user preset from, as it stands (PresetFileRemoval); for the preset in use, the
    // bytes its values were loaded from stand for a file that is gone already. Nothing for
    // another kind.
    PresetFileRemoval::Asked deleteQuestion(const Preset* preset) const;
    // Deletes a user preset's file; false unless the preset is a user preset and its file is gone.
    // The file listed for it now (its own, or once that went, renamed by another program or
    // another file of its name) is removed only while it holds the bytes asked about
    // (PresetFileRemoval); otherwise its file is already gone. The deleted preset, when it is
    // the one in use, stays in use by its identity. Without a question: about the preset's own
    // file as it is now.
    bool deletePreset(Preset* preset, const PresetFileRemoval::Asked& asked);
    bool deletePreset(Preset* preset);
    // Why the last savePresetAs or deletePreset that returned false refused, in a few words
    // for the user ("the presets folder cannot be written").
    const juce::String& refusalReason() const noexcept { return refusal; }
    // Whether that refusal's cause stays, so that asking again cannot succeed (the file is
    // already gone), unlike a folder that cannot be written now.
    bool refusalLasts() const noexcept { return refusalLasting; }

    // Reads the user presets folder again, as another program or instance may have changed
    // it: the current and requested presets stay (found again by their files), favourites
    // are recalled, and files unchanged since the last reading are not parsed again.
    void rereadUserPresets();

    // Writes the favourite marks through the delegate, merged with what other instances
    // stored meanwhile: only the marks this instance changed since its last sync win. When
    // they cannot be stored, the marks go back to what is stored.
    void saveFavourites();
    // Marks the presets the text names ("DIRECTORY/NAME" lines) and clears every other mark.
    void loadFavourites(juce::String text);

    // Message thread (the processor's timer): when packsChanged is set, re-sorts the list,
    // recalls the favourites and raises presetListChanged. Returns whether it ran.
    bool handOverPresetList();

    // Message thread: blocks until the background category scan has ended.
    void waitForCategoryScan();

    // Any thread. The preset in use: the current preset, or the one whose values the processor
    // holds although the list no longer has it (its file went, or a restored state named a
    // preset this machine lacks). Empty when there is none.
    juce::String getCurrentPresetName() const;
    PresetIdentity getCurrentPresetIdentity() const;
    // The preset in use's categories, also once it left the list.
    std::vector<juce::String> getCurrentPresetCategories() const;
    // The name a save of the preset in use writes under, also once it left the list.
    juce::String getCurrentPresetStoredName() const;
    // The name a save of preset writes under: a user preset's as its file spells it (the
    // list shows it capitalised, which may not even fit a file name), else its listed name.
    static juce::String storedNameOf(const Preset& preset);
    // Whether the processor's values may not be the preset in use's: edited since it was
    // loaded, or no listed preset holds them any more (deleted, or its file went). What
    // the host state records, so that a restore never takes them for a listed preset's.
    bool valuesMayDifferFromPresetInUse() const;
    // The listed preset in use, or null.
    Preset* getCurrentPreset() const;
    Preset* getRequestedPreset() const;
    std::vector<juce::String> getCategories(const Preset* preset) const;

    PresetParser* getParser() const noexcept { return parser.get(); }
    const juce::ValueTree& getDefaultState() const noexcept { return defaultState; }

    // A name that may be typed for a preset: its canonical form (PresetName) stays a single
    // visible file in the presets folder (whyNotAFileName), keeps to the length of a typed
    // name (PresetNameLength) and hides no text inside.
    static bool isValidPresetName(const juce::String& name);
    // Why a typed name is refused, in a few words; empty when it is not.
    static juce::String whyNotAPresetName(const juce::String& name);
    // Why a canonical name cannot be a preset file's: blank, only dots and blanks, a leading
    // dot, control characters, one of < > : " / \ | ? *, characters XML cannot carry
    // (XmlCharacters). Other dots are allowed ("FADE OUT.."). Empty when it can. Its length
    // is judged apart, by the spelling a file has or a save writes (PresetNameLength).
    static juce::String whyNotAFileName(const juce::String& canonicalName);

    // Flags: raised on one thread, polled and cleared on another.
    std::atomic<bool> modified { false };
    std::atomic<bool> presetChanged { true };
    std::atomic<bool> presetListChanged { false };
    std::atomic<bool> packsChanged { true };
    // Counts the replacements of the processor's values (preset loads, host restores),
    // raised by the processor as it takes new values over.
    std::atomic<std::uint32_t> stateReplacements { 0 };

    // The preset name the host state restored (message thread).
    juce::String presetName;

    // Message thread; the scan never touches these lists.
    PresetDirectory* userDirectory = nullptr;
    std::vector<PresetDirectory*> directories;  // owned
    std::vector<Preset*> presets;               // owned; "DEFAULT" first

    // The browser's filter, written by the editor.
    std::vector<juce::String> selectedCategories;
    juce::String searchText;
    PresetDirectory* selectedDirectory = nullptr;  // null: "ALL"

    // Written under listLock; other threads read them through the getters.
    Preset* currentPreset = nullptr;
    Preset* requestedPreset = nullptr;

    int mode = archiveMode;

protected:
    void importArchive();
    void addArchivePreset(int entryIndex, PresetDirectory* folder, const juce::String& name);
    void scanPackFolders();
    void addPackFilePreset(const juce::File& file, PresetDirectory* directory);
    void addDefaultPresetAndSort();
    void refreshUserPresets();
    void addUserPreset(const juce::File& file, const juce::String& name);
    void startCategoryScan();
    void scanCategories();

    PresetManagerDelegate* delegate = nullptr;

private:
    juce::File getPresetsFolder() const;
    juce::File getLegacyFolder() const;
    // The file a save under name writes: the file in folder that holds the name now, whatever
    // its case, else <name>.<extension> there.
    juce::File userPresetFileFor(const juce::String& name, const juce::File& folder) const;
    void deleteLegacyPresetFiles(const juce::String& name) const;
    // The user preset the folder holds now for identity (read again first), or null.
    Preset* findUserPresetAfterRereading(const PresetIdentity& identity);
    std::set<juce::String> favouriteLines() const;
    std::set<juce::String> userPresetFileNames() const;
    bool refuse(juce::String reason);
    bool refuseForGood(juce::String reason);
    void setCurrentAndRequested(Preset* current, Preset* requested);
    // Under listLock: remembers what the current user preset's file holds now.
    void rememberFileInUse();
    // The current user preset turns modified once the file the list takes for it no longer
    // holds the values it was loaded, saved or restored with.
    void markModifiedUnlessItsFileHoldsItsValues();
    // Under listLock: the preset in use, listed or not.
    PresetIdentity presetInUse() const;
    // The preset in use as the header and the host state name it, and as a save writes it.
    struct ShownPresetInUse
    {
        PresetIdentity identity;
        std::vector<juce::String> categories;
        juce::String storedName;
    };
    // Under listLock.
    ShownPresetInUse shownPresetInUse() const;
    // Under listLock: the current preset left the list; it stays in use by its identity.
    void keepMissingPresetInUse(PresetIdentity identity, std::vector<juce::String> categories,
                                juce::String storedName);
    void sortPresets();
    void loadDefaultPreset();

    // Guards the `presets` vector against the scan's and a host's look-ups, every preset's
    // categories, and the current and requested presets.
    mutable std::recursive_mutex listLock;

    std::unique_ptr<PresetParser> parser;
    std::atomic<bool> keepScanning { true };
    std::mutex scanWaitLock;
    std::condition_variable scanWake;

    juce::ValueTree defaultState;
    std::string extension;
    std::string defaultPresetName;
    const void* archiveData = nullptr;
    std::size_t archiveSize = 0;
    std::unique_ptr<juce::MemoryInputStream> archiveStream;
    std::unique_ptr<juce::ZipFile> archive;

    // Favourite lines as they stood after the last sync with the stored text.
    std::set<juce::String> favouritesBaseline;
    int favouritesLoads = 0;
    juce::String lastFavouritesText;

    std::vector<std::future<void>> tasks;

    juce::String refusal;
    bool refusalLasting = false;

    // The preset in use while no listed preset holds it (under listLock); empty whenever
    // currentPreset is set.
    PresetIdentity missingPresetInUse;
    std::vector<juce::String> missingPresetCategories;
    juce::String missingPresetStoredName;
    // What the current user preset's file held when its values were taken (under listLock).
    PresetFileSnapshot fileInUse;

    // Counts the replacements of the list's preset objects (under listLock): the scan's
    // index of the list is good while it has not changed.
    std::uint64_t presetObjectsGeneration = 0;

    // What the last reading of the user folders found in each file (message thread), so that
    // reading again parses only what changed.
    struct ReadFile
    {
        std::array<std::int64_t, 6> stamp {};
        std::vector<juce::String> categories;
    };
    std::unordered_map<juce::String, ReadFile> readUserFiles;
    // The forms of the user files' names the last reading met (message thread).
    PresetNameMemo userFileNames;
};
