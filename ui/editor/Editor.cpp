/*
 * Builds the plugin's window from a design: a control container for each parameter slot the design
 * describes, placed in the sections of its pages, with the header, page tabs and overlays wired to
 * the processor and its preset manager. Parameter changes come in through the value tree state
 * listener and are recorded by slot index; the timer, at the design's refresh rate, applies
 * container styles and the enable and visibility rules, picks up preset-list changes and refreshes
 * the control editor overlay. The size and the page are kept in the processor, so a reopened
 * editor starts where the last one ended.
 */
#include "ui/editor/Editor.h"

#include "engine/parameters/Parameter.h"
#include "engine/parameters/ParameterList.h"
#include "engine/processor/PluginProcessor.h"
#include "presets/PresetManager.h"
#include "ui/editor/EditorSizing.h"
#include "ui/framework/KeyboardTarget.h"
#include "ui/framework/PageLayout.h"
#include "ui/framework/containers/DropdownListContainer.h"
#include "ui/framework/containers/MeterContainers.h"
#include "ui/framework/containers/OnOffContainer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace
{
// Message thread only.
std::optional<std::optional<int>>& displayWidthOverride()
{
    // The outer optional says whether an override is set; an empty inner value overrides with no
    // display at all.
    static std::optional<std::optional<int>> value;
    return value;
}
} // namespace

Editor::OpenEditorToken::OpenEditorToken(PluginProcessor& p) : owner(p) { owner.editorOpened(); }
void Editor::OpenEditorToken::close()
{
    // exchange makes close report editorClosed at most once, however often it is called.
    if (std::exchange(open, false))
        owner.editorClosed();
}

std::optional<int> Editor::mainDisplayUserAreaWidth()
{
    // A ScopedDisplayWidth override wins over the real primary display; with no primary display
    // the width is unknown.
    if (displayWidthOverride().has_value())
        return *displayWidthOverride();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea.getWidth();
    return std::nullopt;
}

// The previous override is kept, so nested scopes restore in turn.
Editor::ScopedDisplayWidth::ScopedDisplayWidth(std::optional<int> width) : previous(displayWidthOverride())
{
    displayWidthOverride() = width;
}

Editor::ScopedDisplayWidth::~ScopedDisplayWidth() { displayWidthOverride() = previous; }

//==============================================================================
Editor::Editor(PluginProcessor& p, std::unique_ptr<PluginDesign> d, std::unique_ptr<ContainerBuilder> builder,
               Geometry geometry)
    : juce::AudioProcessorEditor(p), pluginProcessor(p), presetManager(p.presetManager.get()), design(std::move(d)),
      pageSelector(std::make_unique<PageSelector>()), controlEditorOverlay(std::make_unique<ControlEditorOverlay>()),
      openToken(p)
{
    jassert(design != nullptr && builder != nullptr);

    pageSelector->delegate = this;
    // Keyboard decisions inside the editor are its own (the host's wrapper around it would
    // hand the keyboard to the first field from the top).
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    auto& tabLook = pageSelector->look;
    tabLook.useCustomColours = true;
    tabLook.customColours = { juce::Colour(0xff1d1d1d), juce::Colour(0xffffffff), juce::Colour(0xffeee2df),
                              juce::Colour(0xff00b8f8) };
    tabLook.squareShape = false;
    tabLook.outlineWhenOff = false;
    tabLook.gradientWhenOff = true;
    tabLook.fontFromButtonHeight = true;

    // The design's tables, then the header over its artwork.
    design->pages = design->getPages();
    // Both tables are filled before anything else, because buildContainers, placeContainer and the
    // colour passes read them.
    design->controls = design->createControlDescriptions();
    header = std::make_unique<PluginHeader>(design->getLogoDrawable(), design->getLogoImage(),
                                            design->getExtraHeaderImage(), design->getPresetCategories(),
                                            design->getHeaderOption(), pluginProcessor.productId);

    // parameterIndices maps a slot's name to its index, only for slots the value tree state has a
    // parameter for; listening registers for exactly these names, and parameterChanged maps back
    // through them.
    for (std::size_t i = 0; i < pluginProcessor.kernel->parameterList->slots.size(); ++i)
    {
        const auto* slot = pluginProcessor.kernel->parameterList->slots[i];
        if (slot == nullptr)
            continue;
        const juce::String id { slot->name };
        if (pluginProcessor.valueTreeState.getParameter(id) != nullptr)
            parameterIndices.emplace(id, static_cast<int>(i));
    }

    buildContainers(*builder);
    // The builder is freed here; the containers it built are owned by ownedContainers.
    builder.reset();

    for (auto* page : design->pages)
        if (page != nullptr)
            for (const auto& item : page->items)
                if (item.section != nullptr)
                    item.section->applyColour();
    // This runs after every container is placed, because placeContainer is what writes the section
    // colours into the control descriptions read here.
    colourDropdownItems();

    header->presetManager = presetManager;
    // The filter the user chose survives closing and reopening the editor.
    if (presetManager != nullptr)
        header->presetBrowser->categoriesSelector->setSelectedCategories(presetManager->selectedCategories);
    juce::String presetName = presetManager != nullptr ? presetManager->getCurrentPresetName() : juce::String();
    // An empty or missing preset name shows as "DEFAULT".
    header->setPresetName(presetName.isNotEmpty() ? presetName : juce::String("DEFAULT"));
    header->delegate = this;

    // The design owns its rules; sections carry none of their own here.
    enableRules = design->getEnableRules();

    // The rate is per second: 30 gives a 33 ms interval. Below 1 no timer starts, so styles, rules
    // and preset changes are not applied after construction.
    if (const int rate = design->getRefreshRate(); rate >= 1)
        startTimer(1000 / rate);

    addAndMakeVisible(*header);
    std::vector<std::string> pageNames;
    for (auto* page : design->pages)
        if (page != nullptr)
        {
            addAndMakeVisible(*page);
            pageNames.push_back(page->name);
        }
    if (design->pages.size() >= 2)
    {
        pageSelector->build(pageNames, pluginProcessor.currentPage);
        addAndMakeVisible(*pageSelector);
    }
    // Only the current page's sections are added now; other pages get theirs when showPage opens
    // them. An out-of-range page hides every page.
    const int page = pluginProcessor.currentPage;
    if (page >= 0 && page < static_cast<int>(design->pages.size()) && design->pages[static_cast<std::size_t>(page)])
        for (const auto& item : design->pages[static_cast<std::size_t>(page)]->items)
            if (item.section != nullptr)
                design->pages[static_cast<std::size_t>(page)]->addAndMakeVisible(*item.section);
    for (std::size_t i = 0; i < design->pages.size(); ++i)
        if (design->pages[i] != nullptr)
            design->pages[i]->setVisible(static_cast<int>(i) == page);

    // Stacked: control editor, browser, about box on top.
    addChildComponent(*controlEditorOverlay);
    addChildComponent(*header->overlaysManager.presetBrowser);
    addChildComponent(*header->overlaysManager.aboutOverlay);

    if (presetManager != nullptr)
    {
        header->presetBrowser->setDirectories(presetManager->directories);
        header->refreshPresetList(presetManager->getVisiblePresets());
    }

    // Rule values are read straight from the processor and applied once before the first tick.
    initialiseControlRules();
    setInitialSize(geometry);
    refreshPresetList();
    // Set last, so resized calls made during construction do not write the size back to the
    // processor.
    constructed = true;
}

Editor::~Editor()
{
    // Nothing may call in while the parts below go away.
    stopListening();
    openToken.close();
    // Containers before the sections they sit in; sections and pages go with the design.
    containers.clear();
    ownedContainers.clear();
    design.reset();
    header.reset();
    pageSelector.reset();
    controlEditorOverlay.reset();
}

//==============================================================================
void Editor::buildContainers(ContainerBuilder& builder)
{
    const auto& slots = pluginProcessor.kernel->parameterList->slots;
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        const int index = static_cast<int>(i);
        auto* slot = slots[i];
        auto& description = design->controls[index];  // a missing index gets a default (no control)
        if (description.typeCode < 0 && description.prebuilt == nullptr)
            continue;

        std::vector<ParameterBase*> extras;
        for (const int extra : description.extraParameterIndices)
        {
            // An extra index outside the slot list throws std::out_of_range out of the
            // constructor.
            if (extra < 0 || static_cast<std::size_t>(extra) >= slots.size())
                throw std::out_of_range("invalid vector subscript");
            extras.push_back(slots[static_cast<std::size_t>(extra)]);
        }

        // A drop-down list without options lists the parameter's own choices; one whose
        // parameter names other parameters colours its items after them (below).
        auto options = description.options;
        auto* choices = dynamic_cast<Parameter*>(slot);
        // A prebuilt container is not treated as a drop-down here, whatever its type code.
        const bool dropdown = description.typeCode == dropdownTypeCode && description.prebuilt == nullptr;
        if (dropdown && options.empty() && choices != nullptr)
            options = choices->choiceLabels;

        UIContainer* container = description.prebuilt;
        // A prebuilt container is given its slot, a built one gets it from the builder, and a slot
        // the builder cannot make a container for is skipped.
        if (container != nullptr)
            container->setParameter(slot);
        else
        {
            container = builder.build(slot, description.label, description.typeCode, extras, options,
                                      description.values);
            if (container == nullptr)
                continue;
            ownedContainers.emplace_back(container);
        }

        container->delegate = this;
        container->attach(pluginProcessor.valueTreeState);
        containers[index] = container;
        container->separators = description.separators;
        placeContainer(index, *container);
        // Drop-down lists whose parameter links other parameters are kept for colourDropdownItems,
        // which can only colour them once every control has its colour.
        if (dropdown && choices != nullptr && choices->links != nullptr && !choices->links->empty())
            if (auto* list = dynamic_cast<DropdownListContainer*>(container))
                linkedDropdowns.push_back({ list, choices });
    }
}

void Editor::colourDropdownItems()
{
    const auto& slots = pluginProcessor.kernel->parameterList->slots;
    for (const auto& [list, choices] : linkedDropdowns)
    {
        std::vector<juce::Colour> colours;
        for (const auto& link : *choices->links)
        {
            // The colour of the control that shows the named parameter, else the design's
            // colour for the name.
            std::optional<juce::Colour> colour;
            // The first slot with the link's target name and an actual control supplies the
            // colour.
            for (std::size_t i = 0; i < slots.size() && !colour; ++i)
                if (slots[i] != nullptr && slots[i]->name == link.targetName)
                    if (const auto it = design->controls.find(static_cast<int>(i));
                        it != design->controls.end() && (it->second.typeCode >= 0 || it->second.prebuilt != nullptr))
                        colour = juce::Colour(it->second.colour);
            colours.push_back(colour.value_or(design->colourForName(link.targetName)));
        }
        list->setItemColours(colours);
    }
    // The list is emptied, so a later call colours nothing.
    linkedDropdowns.clear();
}

void Editor::placeContainer(int index, UIContainer& container)
{
    for (auto* page : design->pages)
    {
        if (page == nullptr)
            continue;
        for (const auto& item : page->items)
        {
            auto* section = item.section;
            if (section == nullptr)
                continue;
            // A section takes the container when its control ids include the slot index.
            const auto ids = section->getControlIds();
            if (std::find(ids.begin(), ids.end(), index) == ids.end())
                continue;

            section->addAndMakeVisible(container);
            auto* headerSwitch = dynamic_cast<OnOffContainer*>(&container);
            auto* led = dynamic_cast<LEDContainer*>(&container);
            // A container becomes the header switch only when the section has one, its id matches
            // and it is an OnOffContainer; the LED likewise needs a matching id and an
            // LEDContainer; any other container joins the section's containers by index.
            if (index == section->headerSwitchId && section->hasHeaderSwitch && headerSwitch != nullptr)
            {
                section->headerSwitch = headerSwitch;
                headerSwitch->makeSectionSwitch();
            }
            else if (index == section->ledId && led != nullptr)
            {
                section->led = led;
                led->hideTitle();
                led->view->decay = true;
            }
            else
                section->containers[index] = &container;

            auto& description = design->controls[index];
            // The control and its extra parameters take the section's colour, which
            // colourDropdownItems later reads.
            description.colour = section->colour;
            for (const int extra : description.extraParameterIndices)
                if (auto it = design->controls.find(extra); it != design->controls.end())
                    it->second.colour = section->colour;
            break;  // the first section of each page takes it
        }
    }
}

void Editor::setInitialSize(Geometry geometry)
{
    const bool hasPageSelector = design->pages.size() >= 2;
    const bool hasBottomStrip = pluginProcessor.usesMidiControls();
    // The first-opening size depends on the display's width and on whether a page selector and a
    // bottom strip take space.
    const auto sizing = EditorSizing::firstOpening(geometry.width, geometry.height, geometry.minScale,
                                                   geometry.maxScale, mainDisplayUserAreaWidth(), hasPageSelector,
                                                   hasBottomStrip);
    const auto limits = EditorSizing::limits(geometry.width, geometry.height, geometry.minScale, geometry.maxScale);

    // Once the processor knows a size, its stored metrics are used instead of the freshly computed
    // ones.
    if (pluginProcessor.editorSizeKnown)
        metrics = pluginProcessor.editorMetrics;
    else
        metrics = sizing.metrics;

    // The host may not resize the editor; the corner resizer may, within the limits and at a fixed
    // aspect ratio.
    setResizable(false, true);
    setResizeLimits(limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    // The ratio comes from the first-opening size, even when a stored size is restored.
    if (auto* aspect = getConstrainer())
        aspect->setFixedAspectRatio(std::abs(static_cast<double>(sizing.width) / static_cast<double>(sizing.height)));

    if (pluginProcessor.editorSizeKnown)
    {
        setSize(static_cast<int>(pluginProcessor.editorWidth), static_cast<int>(pluginProcessor.editorHeight));
        return;
    }
    // On the first opening the computed metrics and size are stored in the processor for later
    // editors.
    pluginProcessor.editorMetrics = sizing.metrics;
    pluginProcessor.editorWidth = sizing.width;
    pluginProcessor.editorHeight = sizing.height;
    pluginProcessor.editorSizeKnown = true;
    setSize(static_cast<int>(sizing.width), static_cast<int>(sizing.height));
}

//==============================================================================
void Editor::paint(juce::Graphics& g) { g.fillAll(juce::Colour(backgroundColour)); }

std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    return std::make_unique<PreferredFocusTraverser>(nullptr);
}

void Editor::resized()
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    metrics.currentHeight = h;
    // Every band scales with the height: with a reference height of 600 and a window 900 high, s
    // is 1.5 and a header of 60 becomes 90.
    const float s = h / metrics.referenceHeight;
    const float headerHeight = s * metrics.headerHeight;
    const float selectorHeight = s * metrics.pageSelectorHeight;
    const float stripHeight = s * metrics.bottomStripHeight;

    if (header != nullptr)
        header->setBounds(0, 0, getWidth(), static_cast<int>(headerHeight));
    for (auto* page : design->pages)
        if (page != nullptr)
            page->setBounds(0, static_cast<int>(selectorHeight + headerHeight), getWidth(),
                            static_cast<int>(h - headerHeight - selectorHeight - stripHeight));
    if (design->pages.size() >= 2)
        pageSelector->setBounds(0, static_cast<int>(headerHeight), getWidth(), static_cast<int>(selectorHeight));

    // Halves to even, as the overlays' own layout expects.
    const auto nearest = [](float v) { return static_cast<int>(std::nearbyint(v)); };
    // The overlays cover the page selector and the pages, down to the strip; a computed 10.5
    // rounds to 10 and 11.5 to 12.
    const juce::Rectangle<int> overlayBounds { 0, nearest(headerHeight), nearest(w),
                                               nearest(h - headerHeight - stripHeight) };
    controlEditorOverlay->setBounds(overlayBounds);
    if (header != nullptr)
    {
        header->overlaysManager.presetBrowser->setBounds(overlayBounds);
        header->overlaysManager.aboutOverlay->setBounds(overlayBounds);
    }

    if (constructed)
    {
        pluginProcessor.editorWidth = w;
        pluginProcessor.editorHeight = h;
    }
}

//==============================================================================
void Editor::startListening()
{
    // The flag keeps the listeners from being registered twice; stopListening clears it.
    if (listening)
        return;
    for (const auto& [id, index] : parameterIndices)
        pluginProcessor.valueTreeState.addParameterListener(id, this);
    listening = true;
    // Values set between the first reading and the registration above come in here.
    recordInitialRuleValues(enableRules, design->getVisibilityRules(),
                            [this](int i) { return pluginProcessor.getParameterValue(i); });
    recordCurrentValues();
}

void Editor::stopListening()
{
    // The timer stops even when the editor was not listening.
    stopTimer();
    if (!listening)
        return;
    // The value tree state's listener lists are locked while they call out, so once a
    // removal returns no call of this editor is in progress.
    for (const auto& [id, index] : parameterIndices)
        pluginProcessor.valueTreeState.removeParameterListener(id, this);
    listening = false;
}

void Editor::parameterChanged(const juce::String& parameterId, float newValue)
{
    const auto it = parameterIndices.find(parameterId);
    if (it == parameterIndices.end())
        return;
    // The new value is recorded for the rules here, and the rules themselves are evaluated on the
    // timer's next tick.
    recordRuleValue(enableRules, design->getVisibilityRules(), it->second, newValue);
    recordParameterChange(it->second, newValue);
}

void Editor::timerCallback()
{
    // The flag, set after a refused load in presetSelected, is cleared before the reread.
    if (std::exchange(userPresetsOutOfDate, false))
        rereadUserPresets();
    // presetListChanged is read and cleared in one step, so a change flagged in between is not
    // lost.
    if (presetManager != nullptr && presetManager->presetListChanged.exchange(false))
        refreshPresetList();

    // The header's texts are assigned only when they differ.
    if (const auto latest = pluginProcessor.latestVersionText(); latest != header->latestVersion)
        header->latestVersion = latest;
    if (const auto help = pluginProcessor.helpAddress(); help != header->helpAddress)
        header->helpAddress = help;
    header->refresh();
    // The undo and redo buttons follow the undo manager on every tick.
    header->undoButton.setEnabled(pluginProcessor.undoManager.canUndo());
    header->redoButton.setEnabled(pluginProcessor.undoManager.canRedo());

    // Styles first, then the rules, then the control editor's rows.
    applyContainerStyles();
    applyControlRules();
    controlEditorOverlay->refresh();
}

void Editor::applyContainerStyles()
{
    for (auto& [index, container] : containers)
    {
        // A dirty style repaints the title: full white when active, and alpha 102 of 255, about 40
        // percent, when inactive.
        if (container->styleDirty)
        {
            container->titleLabel->setColour(juce::Label::textColourId,
                                             juce::Colour(0xffffffff).withAlpha(container->inactive ? juce::uint8(102)
                                                                                                    : juce::uint8(255)));
            container->repaint();
            container->styleDirty = false;
        }
        // Containers that show a value are refreshed on every tick.
        if (container->hasDisplayValue)
            container->refresh();
    }
}

void Editor::initialiseControlRules()
{
    recordInitialRuleValues(enableRules, design->getVisibilityRules(),
                            [this](int i) { return pluginProcessor.getParameterValue(i); });
    applyControlRules();
}

void Editor::applyControlRules()
{
    // Enable rules come from the editor's copy taken at construction; visibility rules are asked
    // from the design each time.
    for (auto* rule : enableRules)
        evaluateEnableRule(*rule, containers);
    for (auto* rule : design->getVisibilityRules())
        evaluateVisibilityRule(*rule, containers);
}

void Editor::refreshPresetList()
{
    if (presetManager == nullptr)
        return;
    header->refreshPresetList(presetManager->getVisiblePresets());
    // A preset the manager has been asked to load is selected; otherwise the list marks the preset
    // in use.
    if (auto* requested = presetManager->getRequestedPreset())
        header->presetBrowser->selectPreset(requested);
    else
        header->selectPresetInUse();
}

void Editor::rereadUserPresets()
{
    if (presetManager == nullptr)
        return;
    presetManager->rereadUserPresets();
    // The flag is cleared because the refresh below already shows the reread list.
    presetManager->presetListChanged = false;
    refreshPresetList();
}

UIContainer* Editor::containerAt(int index) const
{
    const auto it = containers.find(index);
    return it != containers.end() ? it->second : nullptr;
}

//==============================================================================
void Editor::directorySelected(PresetDirectory* directory)
{
    if (presetManager == nullptr)
        return;
    // The choice is kept in the manager and the list is rebuilt from it.
    presetManager->selectedDirectory = directory;
    refreshPresetList();
}

void Editor::presetSelected(Preset* preset)
{
    if (presetManager == nullptr)
        return;
    if (presetManager->loadPreset(preset))
    {
        // After a load the list selects the requested preset.
        if (auto* requested = presetManager->getRequestedPreset())
            header->presetBrowser->selectPreset(requested);
        return;
    }
    // A refused load of nothing, or of the preset already in use, leaves the list as it is.
    if (preset == nullptr || preset == presetManager->getCurrentPreset())
        return;
    // The list moved its selection on the press, before the load was refused: it goes back
    // to the preset in use, which SAVE and DELETE act on.
    header->selectPresetInUse();
    // The user presets are reread on the next tick, so the list matches the files again.
    userPresetsOutOfDate = true;
}

PresetActionResult Editor::savePreset(Preset* preset)
{
    if (preset == nullptr || presetManager == nullptr)
        return PresetActionResult::refused("no preset is in use");
    // Under its own name, not the capitals the list shows: its file keeps its case, and a
    // name that fits a file name may not in capitals.
    PluginHeaderDelegate& self = *this;
    return self.savePresetAs(PresetManager::storedNameOf(*preset), presetManager->getCategories(preset));
}

PresetActionResult Editor::savePresetAs(juce::String name, std::vector<juce::String> categories)
{
    if (presetManager == nullptr)
        return {};
    if (!presetManager->savePresetAs(name, categories))
    {
        // A name too long for a file stays so: asking again cannot help.
        auto result = presetManager->refusalLasts() ? PresetActionResult::refusedForGood(presetManager->refusalReason())
                                                    : PresetActionResult::refused(presetManager->refusalReason());
        // After a refusal the user presets are reread before the result goes back to the header.
        rereadUserPresets();
        return result;
    }
    // The saved preset is current now. It is selected as it is, not looked up by its name,
    // which a factory preset may share.
    header->refreshPresetList(presetManager->getVisiblePresets());
    if (auto* saved = presetManager->getRequestedPreset())
        header->presetBrowser->selectPreset(saved);
    return PresetActionResult::succeeded();
}

PresetActionResult Editor::deletePreset(Preset* preset, const PresetFileRemoval::Asked& asked)
{
    if (presetManager == nullptr)
        return {};
    if (!presetManager->deletePreset(preset, asked))
    {
        auto result = presetManager->refusalLasts() ? PresetActionResult::refusedForGood(presetManager->refusalReason())
                                                    : PresetActionResult::refused(presetManager->refusalReason());
        rereadUserPresets();
        return result;
    }
    // After a deletion the list is rebuilt, and no preset is selected here.
    header->refreshPresetList(presetManager->getVisiblePresets());
    return PresetActionResult::succeeded();
}

void Editor::categoriesChanged(std::vector<juce::String> categories)
{
    if (presetManager == nullptr)
        return;
    // Kept in the manager, from which the constructor restores the selector's state.
    presetManager->selectedCategories = std::move(categories);
    refreshPresetList();
}

void Editor::searchTextChanged(juce::String text)
{
    if (presetManager == nullptr)
        return;
    // The search text is stored the same way and the list is rebuilt.
    presetManager->searchText = std::move(text);
    refreshPresetList();
}

void Editor::favouritesChanged()
{
    if (presetManager == nullptr)
        return;
    // The list shows the marks as stored: a star that could not be kept is gone again.
    presetManager->saveFavourites();
    refreshPresetList();
}

void Editor::randomiseParameters() { pluginProcessor.randomiseParameters(); }

void Editor::undo() { pluginProcessor.undo(); }

void Editor::redo() { pluginProcessor.redo(); }

void Editor::presetBrowserOpened() { rereadUserPresets(); }

void Editor::presetBrowserClosed()
{
    // Closing the browser recalls the favourites before the list is rebuilt.
    pluginProcessor.recallFavourites();
    refreshPresetList();
}

void Editor::showPage(int pageIndex)
{
    const auto& pages = design->pages;
    const bool valid = pageIndex >= 0 && pageIndex < static_cast<int>(pages.size());
    // The target page's sections are added when it is shown; an invalid index hides every page.
    if (valid && pages[static_cast<std::size_t>(pageIndex)] != nullptr)
        for (const auto& item : pages[static_cast<std::size_t>(pageIndex)]->items)
            if (item.section != nullptr)
                pages[static_cast<std::size_t>(pageIndex)]->addAndMakeVisible(*item.section);
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i] != nullptr)
            pages[i]->setVisible(static_cast<int>(i) == pageIndex);
    // A later editor opens on a page that exists.
    if (valid)
        pluginProcessor.currentPage = pageIndex;
}

void Editor::openControlEditor(std::vector<ControlEditorEntry> entries)
{
    std::vector<ControlEditorRequest> requests;
    for (auto& entry : entries)
    {
        // Entries without a parameter, or whose parameter name has no host parameter, are dropped;
        // with none left the overlay stays as it was.
        if (entry.parameter == nullptr)
            continue;
        if (auto* host = pluginProcessor.valueTreeState.getParameter(juce::String(entry.parameter->name)))
            requests.push_back({ host, std::move(entry) });
    }
    if (requests.empty())
        return;
    controlEditorOverlay->showRequests(std::move(requests));
}
