#pragma once

#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/processor/EffectProcessor.h"
#include "tests/support/TestGainKernel.h"
#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "presets/PresetParser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A fresh documents folder and settings folder for one test, removed afterwards.
class TemporaryRoots
{
public:
    TemporaryRoots()
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("vantor-preset-test", "", false))
    {
        root.createDirectory();
        documents().createDirectory();
        PresetFolderRoots::overrideDocuments(documents());
        if (const char* previous = std::getenv("XDG_CONFIG_HOME"))
            previousConfigHome = previous;
        setenv("XDG_CONFIG_HOME", config().getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryRoots()
    {
        PresetFolderRoots::overrideDocuments({});
        if (previousConfigHome.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", previousConfigHome.c_str(), 1);
        root.deleteRecursively();
    }

    TemporaryRoots(const TemporaryRoots&) = delete;
    TemporaryRoots& operator=(const TemporaryRoots&) = delete;

    juce::File documents() const { return root.getChildFile("Documents"); }
    juce::File config() const { return root.getChildFile("config"); }
    juce::File productFolder() const { return documents().getChildFile("Vantor/Vantor Multiband Compressor"); }
    juce::File presetsFolder() const { return productFolder().getChildFile("Presets"); }

    // Every file below the root except the settings file, as paths relative to the root.
    juce::StringArray allFiles() const
    {
        juce::StringArray paths;
        for (const auto& file : root.findChildFiles(juce::File::findFiles, true, "*"))
            if (! file.isAChildOf(config()))
                paths.add(file.getRelativePathFrom(root));
        paths.sort(false);
        return paths;
    }

    const juce::File root;

private:
    std::string previousConfigHome;
};

// A settings file in PropertiesFile's compressed binary form around the body writeBody writes.
inline juce::MemoryBlock compressedSettings(const std::function<void(juce::OutputStream&)>& writeBody)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out(block, false);
        out.writeInt(static_cast<int>(juce::ByteOrder::makeInt('C', 'P', 'R', 'P')));
        juce::GZIPCompressorOutputStream zipped(out, 9);
        writeBody(zipped);
    }
    return block;
}

// The body of the binary forms with raw bytes for each key and value (another program's
// encoding, say): the count, then each key and value zero-terminated.
inline std::function<void(juce::OutputStream&)> settingsBody(std::vector<std::pair<std::string, std::string>> pairs)
{
    return [pairs = std::move(pairs)](juce::OutputStream& out) {
        out.writeInt(static_cast<int>(pairs.size()));
        for (const auto& [key, value] : pairs)
        {
            out.write(key.c_str(), key.size() + 1);
            out.write(value.c_str(), value.size() + 1);
        }
    };
}

// The text of a preset file with the given categories and "real" values.
inline juce::String presetFileText(const std::vector<juce::String>& categories,
                                   const std::vector<std::pair<juce::String, juce::String>>& values)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n  <dict>\n";
    if (! categories.empty())
    {
        text << "    <key>Categories</key>\n    <array>\n";
        for (const auto& category : categories)
            text << "      <string>" << category << "</string>\n";
        text << "    </array>\n";
    }
    for (const auto& [key, value] : values)
        text << "    <key>" << key << "</key>\n    <real>" << value << "</real>\n";
    text << "  </dict>\n</plist>\n";
    return text;
}

// A factory archive in the layout of the product's: "Presets/", a stray file, the folder
// "Presets/Factory/" and one preset file per entry.
struct ArchivePreset
{
    juce::String name;
    std::vector<juce::String> categories;
    std::vector<std::pair<juce::String, juce::String>> values;
};

inline juce::MemoryBlock buildArchive(const std::vector<ArchivePreset>& entries)
{
    juce::ZipFile::Builder builder;
    const auto add = [&builder](const juce::String& path, const juce::String& text) {
        builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, path,
                         juce::Time(2024, 0, 1, 0, 0));
    };
    add("Presets/", {});
    add("Presets/.DS_Store", "junk");
    add("Presets/Factory/", {});
    for (const auto& entry : entries)
        add("Presets/Factory/" + entry.name + ".qpzset", presetFileText(entry.categories, entry.values));

    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    builder.writeToStream(out, nullptr);
    out.flush();
    return block;
}

// The presets of the small archive the manager tests use; the test kernel's parameters
// are Gain (-60..12 dB), Invert (switch) and Delay (0..64 samples).
inline const std::vector<ArchivePreset>& smallFactorySet()
{
    static const std::vector<ArchivePreset> set {
        { "INIT", { "light", "mix" }, { { "Delay", "0" }, { "Gain", "-3" }, { "Invert", "0" } } },
        { "BASS BOOST", { "mix", "light" }, { { "Gain", "6" } } },
        { "HARD KNOCK", { "hard" }, { { "Gain", "-12" }, { "Invert", "1" } } },
        { "MORE BASS WITH LESS TOP", { "hard", "mix" }, { { "Gain", "2" } } },
        { "SOFT ", { "light" }, { { "Delay", "4" } } },
    };
    return set;
}

// The processor base over the test kernel, owning a preset manager over an archive.
class PresetTestProcessor final : public EffectProcessor
{
public:
    explicit PresetTestProcessor(const juce::MemoryBlock& archive, std::string defaultPreset = "INIT")
        : EffectProcessor(new TestGainKernel(), "qtzwplug",
                          new PresetManager("qpzset", archive.getData(), archive.getSize(), std::move(defaultPreset),
                                            new PresetParser()),
                          MultibandCompressorProcessor::productBuses())
    {
        startTicking();
    }

    ~PresetTestProcessor() override { stopTicking(); }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    PresetManager& presets() { return *presetManager; }

    float value(const juce::String& id) { return valueTreeState.getRawParameterValue(id)->load(); }

    // A change from the host, in plain units.
    void set(const juce::String& id, float plain)
    {
        auto* parameter = valueTreeState.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    Preset* find(const juce::String& name)
    {
        for (auto* preset : presetManager->presets)
            if (preset->name == name)
                return preset;
        return nullptr;
    }

    juce::StringArray names(const std::vector<Preset*>& list)
    {
        juce::StringArray result;
        for (const auto* preset : list)
            result.add(preset->name);
        return result;
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        getStateInformation(block);
        return block;
    }
};
