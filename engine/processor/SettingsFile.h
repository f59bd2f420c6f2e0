#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>
#include <optional>

// The per-user settings file: the product name under the product key and the favourites
// text. On Linux it lives in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config)/Vantor/Vantor Multiband Compressor/.
juce::String settingsFolderName();
juce::String settingsFileSuffix();
juce::String settingsLibrarySubFolder();
juce::String settingsProductKey();
juce::String favouritesKey();

// The format the file is stored in: JUCE's PropertiesFile with these options.
juce::PropertiesFile::Options settingsFileOptions();
// Where the file of settingsFileOptions() lives on this system.
juce::File settingsFileLocation();

// The settings, stored byte for byte as JUCE's PropertiesFile stores them with
// settingsFileOptions() (compressed binary), but read through the product's own bounded
// reader: PropertiesFile would read a device or a pipe to its end and parse any XML it
// finds there with no depth limit. Its plain binary and XML forms are read too.
//
// A key that is not UTF-8 costs only its own pair, and a value that is not keeps those of its
// lines that are: the rest of the file is read, and the next write leaves the bad bytes out.
// A file that is there but cannot be read (not a regular file, too large, malformed) is
// left as it is: its values are not taken over, and nothing is written over it while it
// stays unreadable; the settings set meanwhile live in memory only.
//
// A write replaces the file as presets are replaced (FileReplacement): a settings file that
// is a link (into a dotfiles folder, say) has the file it leads to written and stays a link,
// its permissions, its ACL and its user extended attributes stay (where they cannot, it is
// not written), a file with no write bit is left as it is, and the new file reaches the disk
// before it takes the old one's place. Message thread.
class SettingsFile : public juce::PropertySet
{
public:
    static constexpr std::size_t maxFileBytes = 1 << 20;
    static constexpr std::size_t maxExpandedBytes = 8 << 20;
    static constexpr int maxValues = 4096;

    explicit SettingsFile(juce::File fileToUse);
    // Writes what is still pending.
    ~SettingsFile() override;

    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const juce::File& getFile() const noexcept { return file; }

    // Takes over what the file holds now (values only set here stay). False when the file
    // is there but refused; nothing changes then.
    bool reload();
    // False when the file on disk was not replaced: it could not be written, has no write
    // bit or is left alone.
    bool save();
    bool saveIfNeeded();
    // Sets the value and writes it at once. True only when the file on disk holds it then;
    // otherwise the value set before comes back, so that nothing looks stored that is not.
    bool storeValue(const juce::String& key, const juce::String& value);
    bool needsToBeSaved() const;
    // True while the file on disk is unreadable and therefore left alone.
    bool isLeftAlone() const noexcept { return leftAlone; }

    // The key and value pairs of a settings file's bytes in any of the forms above, or
    // nothing when the bytes are refused.
    static std::optional<juce::StringPairArray> parse(const void* data, std::size_t size);

protected:
    void propertyChanged() override;

private:
    const juce::File file;
    bool needsWriting = false;
    bool leftAlone = false;
};

// Opens (and at once writes, so that it exists) the settings file; the caller owns it.
std::unique_ptr<SettingsFile> openSettingsFile();
std::unique_ptr<SettingsFile> openSettingsFile(const juce::File& file);
