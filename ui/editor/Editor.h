#pragma once

#include "ui/editor/ControlEditorOverlay.h"
#include "ui/editor/EditorMetrics.h"
#include "ui/editor/PageSelector.h"
#include "ui/editor/PluginHeader.h"
#include "ui/editor/PluginHeaderDelegate.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/ControlRules.h"
#include "ui/framework/DesignRecords.h"
#include "ui/lookandfeel/Metrics.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class DropdownListContainer;
class Parameter;
class PluginProcessor;
class PresetManager;

// The plug-in editor built at run time from a design: the header strip, one container per
// parameter placed into the design's sections and pages, the overlays, and the design's
// rules that grey out and hide controls.
//
// Threads: everything runs on the message thread except parameterChanged, which the value
// tree state calls on whatever thread changed a parameter. It only records values (atomics
// in the rule records, and whatever recordParameterChange of a product keeps); the 16 ms
// tick applies them to components.
class Editor : public juce::AudioProcessorEditor,
               public juce::AudioProcessorValueTreeState::Listener,
               public PluginHeaderDelegate,
               public UIContainerDelegate,
               public PageSelectorDelegate,
               public juce::Timer,
               public EditorMetricsSource
{
public:
    // The design's size (pixels at scale 1) and the scales it may be shown at.
    struct Geometry
    {
        int width = 0;
        int height = 0;
        float minScale = 1.0f;
        float maxScale = 1.0f;
    };

    static constexpr juce::uint32 backgroundColour = 0xff1d1d1d;

    // Builds everything but does not listen to the parameters yet: the most derived editor
    // calls startListening() at the end of its constructor, once all it records exists.
    // Throws std::out_of_range("invalid vector subscript") for a description that names a
    // parameter outside the list.
    Editor(PluginProcessor& processor, std::unique_ptr<PluginDesign> design, std::unique_ptr<ContainerBuilder> builder,
           Geometry geometry);
    ~Editor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    // Nothing takes the keyboard unless the user or an opening field asks for it.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    const EditorMetrics& getEditorMetrics() const override { return metrics; }

    // Any thread: records the value for the rules, then for the product.
    void parameterChanged(const juce::String& parameterId, float newValue) final;
    // Message thread: header, containers, then the rules.
    void timerCallback() override;

    void initialiseControlRules();
    void applyControlRules();
    // Hands the visible presets to the header and selects the requested preset in the browser.
    void refreshPresetList();

    // PluginHeaderDelegate
    void directorySelected(PresetDirectory* directory) override;
    void presetSelected(Preset* preset) override;
    PresetActionResult savePreset(Preset* preset) override;
    PresetActionResult savePresetAs(juce::String name, std::vector<juce::String> categories) override;
    PresetActionResult deletePreset(Preset* preset, const PresetFileRemoval::Asked& asked) override;
    void categoriesChanged(std::vector<juce::String> categories) override;
    void searchTextChanged(juce::String text) override;
    void favouritesChanged() override;
    void randomiseParameters() override;
    void undo() override;
    void redo() override;
    void presetBrowserOpened() override;
    void presetBrowserClosed() override;
    // Reads the user presets folder again (another program or instance may have changed it)
    // and shows the list it gives, with the preset in use still selected.
    void rereadUserPresets() override;

    // PageSelectorDelegate: shows page n (an index outside the pages hides them all).
    void showPage(int pageIndex) override;
    // UIContainerDelegate: the entries whose parameter the host knows, as control editor rows.
    void openControlEditor(std::vector<ControlEditorEntry> entries) override;

    // The container of a parameter index; null when it has none.
    UIContainer* containerAt(int index) const;

    // The user-area width of the main display, none without one. Tests replace it.
    static std::optional<int> mainDisplayUserAreaWidth();
    class ScopedDisplayWidth
    {
    public:
        explicit ScopedDisplayWidth(std::optional<int> width);
        ~ScopedDisplayWidth();
        ScopedDisplayWidth(const ScopedDisplayWidth&) = delete;
        ScopedDisplayWidth& operator=(const ScopedDisplayWidth&) = delete;

    private:
        std::optional<std::optional<int>> previous;
    };

    PluginProcessor& pluginProcessor;
    PresetManager* presetManager = nullptr;
    std::unique_ptr<PluginDesign> design;
    std::unique_ptr<PluginHeader> header;
    std::unique_ptr<PageSelector> pageSelector;
    std::unique_ptr<ControlEditorOverlay> controlEditorOverlay;
    // Keyed by parameter index; iterated in ascending order.
    ContainerMap containers;
    std::vector<EnableRule*> enableRules;  // not owned: the sections' and the design's
    EditorMetrics metrics;

protected:
    // Registers for every host parameter, then takes the current values again so that a
    // change made while the editor was being built is not lost.
    void startListening();
    // Stops the tick and every parameter callback; returns once no callback is running.
    // The first step of every destructor in the chain.
    void stopListening();
    // Any thread, after the rules have recorded: a product records what its tick needs.
    virtual void recordParameterChange(int /*parameterIndex*/, float /*value*/) noexcept {}
    // Message thread, from startListening: a product takes every value it records afresh.
    virtual void recordCurrentValues() {}

private:
    static constexpr int dropdownTypeCode = 16;

    void buildContainers(ContainerBuilder& builder);
    // Drop-down lists whose parameter names other parameters: each item in the colour of
    // the control of its named parameter. After the sections have coloured their controls.
    void colourDropdownItems();
    void placeContainer(int index, UIContainer& container);
    void setInitialSize(Geometry geometry);
    void applyContainerStyles();

    // Keeps the processor's count of open editors right even when construction throws.
    struct OpenEditorToken
    {
        explicit OpenEditorToken(PluginProcessor& p);
        ~OpenEditorToken() { close(); }
        void close();
        PluginProcessor& owner;
        bool open = true;
    };

    OpenEditorToken openToken;
    std::vector<std::unique_ptr<UIContainer>> ownedContainers;  // declared last: deleted first
    std::map<juce::String, int> parameterIndices;               // host parameter id -> index
    // Construction only: the drop-down lists colourDropdownItems colours.
    std::vector<std::pair<DropdownListContainer*, Parameter*>> linkedDropdowns;
    bool listening = false;
    bool constructed = false;
    // A load was refused: the folder is read again at the next tick, outside the list's own
    // handling of the click (and of the arrows' steps) that asked for it.
    bool userPresetsOutOfDate = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Editor)
};
