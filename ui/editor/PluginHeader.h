#pragma once

#include "ui/editor/OverlaysManager.h"
#include "ui/editor/PluginHeaderDelegate.h"
#include "ui/editor/PresetBrowserDelegate.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class PresetManager;
class Preset;

// The strip across the top of the editor: logo, product name and version (or the update
// notice over it), the preset selector, randomise / undo / redo, Help and the maker's logo.
// It owns the overlays its buttons open; the editor adds them to itself and lays them out.
// Every request of the preset browser goes on to the header's delegate (the editor).
class PluginHeader : public juce::Component, public PresetBrowserDelegate
{
public:
    static constexpr const char* builtInVersion = "1.1.0";

    PluginHeader(const juce::XmlElement* logoDrawable, const juce::Image& logoImage, const juce::Image& aboutImage,
                 std::vector<juce::String> categories, bool headerOption, std::string productId);
    ~PluginHeader() override;

    void resized() override;
    // Nothing in the strip takes a click while a dialog of the browser waits for its answer.
    bool hitTest(int x, int y) override;

    // "*" before the name while the current preset is modified.
    void setPresetName(const juce::String& name);
    // The editor's tick: preset name, Help once a valid address is known, update notice,
    // and the browser's dialog closed when the preset in use changed under it.
    void refresh();

    // Hands the list to the browser and keeps it for the previous/next arrows.
    void refreshPresetList(std::vector<Preset*> presets);
    // The browser's row, SAVE, DELETE and SAVE AS's proposal follow the preset in use
    // (selecting its row loads nothing).
    void selectPresetInUse();

    // Step through the browser's list from the requested preset, wrapping at either end;
    // the list's selection then loads the preset as a click would. A preset that cannot be
    // loaded is stepped over, at most once round the list. With nothing to step to, the
    // presets folder is read again first; after the first load refused, it is read again and
    // the step starts anew in what it holds now.
    void selectNextPreset();
    void selectPreviousPreset();

    // PresetBrowserDelegate
    void directorySelected(PresetObject* directory) override;
    void presetSelected(PresetObject* preset) override;
    PresetActionResult savePreset() override;
    bool saveWritesOverAFile() override;
    PresetActionResult savePresetAs(juce::String name, std::vector<juce::String> categories) override;
    PresetFileRemoval::Asked deleteQuestion() override;
    PresetActionResult deletePreset(const PresetFileRemoval::Asked& asked) override;
    void categoriesChanged(std::vector<juce::String> categories) override;
    void searchTextChanged(juce::String text) override;
    void favouritesChanged(PresetObject* preset) override;
    std::vector<juce::String> categoriesOf(const Preset* preset) override;
    bool overwritesUserPreset(const juce::String& name) override;
    PresetInUse presetInUse() override;

    void toggleAboutOverlay();
    void togglePresetBrowser();
    void openWebSite();
    void openUpdatePage();
    void openHelpPage();

    // Three integers separated by single characters, or false (values stay 0).
    static bool parseVersionString(const juce::String& text, int& major, int& minor, int& patch);
    // Whether latest names a version newer than the built-in one.
    static bool isNewerThanBuiltIn(const juce::String& latest);
    static juce::String updatePageAddress();
    // An icon stroked in white into a size x size image.
    static juce::Image createIconImage(juce::Path path, int size, float strokeFactor);

    OverlaysManager overlaysManager;
    PresetBrowser* presetBrowser;
    juce::String helpAddress;
    juce::String latestVersion;
    std::vector<Preset*> visiblePresets;
    juce::String saveAsName;  // the name of the last save-as request
    PresetManager* presetManager = nullptr;
    PluginHeaderDelegate* delegate = nullptr;

    LeftClickButton<juce::ImageButton> logoImageButton;
    LeftClickButton<juce::DrawableButton> appLogoButton { "APP", juce::DrawableButton::ImageStretched };
    LeftClickButton<juce::DrawableButton> helpButton { "Help", juce::DrawableButton::ImageStretched };
    LeftClickButton<juce::DrawableButton> webSiteButton;
    LeftClickButton<juce::TextButton> appNameButton;
    LeftClickButton<juce::TextButton> updateButton;
    LeftClickButton<juce::ImageButton> diceButton, undoButton, redoButton;
    AppNameButtonLookAndFeel appNameLookAndFeel;
    juce::Component presetSelector;
    LeftClickButton<juce::TextButton> presetNameButton;
    PresetButtonLookAndFeel presetButtonLookAndFeel;
    LeftClickButton<juce::ArrowButton> previousButton { "previous", 0.5f, juce::Colour(0xffffffff) };
    LeftClickButton<juce::ArrowButton> nextButton { "next", 0.0f, juce::Colour(0xffffffff) };

private:
    // Row of the requested preset in the browser's list, or -1.
    int requestedPresetRow() const;
    // Whether the browser's list has a row other than the preset in use's.
    bool listsAPresetToStepTo() const;
    void stepThroughPresets(int direction);
    enum class StepOutcome
    {
        stepped,
        refused,
        nothingToStepTo
    };
    // Selects the rows after (direction 1) or before (-1) the requested preset's in turn
    // until one loads or, unless stopAtRefusal, once round the list.
    StepOutcome stepFromRequestedPreset(int direction, bool stopAtRefusal);

    std::string productId;
};
