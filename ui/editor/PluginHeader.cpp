/*
 * Builds and lays out the header strip and serves as the preset browser's delegate, passing most
 * requests on to PluginHeaderDelegate and asking PresetManager about the preset in use.
 * presetManager and delegate start null, and every use checks them first. refresh, run on the
 * editor's tick, takes the manager's presetChanged flag, updates the name and the browser's
 * selection, and shows Help and the update notice once each. The previous/next arrows select rows
 * in the browser's list, and that selection loads the preset; a step counts as done when the
 * manager's current preset has become that row's item.
 */
#include "ui/editor/PluginHeader.h"

#include "engine/processor/SettingsFile.h"
#include "presets/PresetManager.h"
#include "ui/editor/Artwork.h"
#include "ui/editor/IconPaths.h"
#include "ui/editor/WebPageLauncher.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <locale>
#include <sstream>

namespace
{
void setIcon(juce::ImageButton& button, const juce::Image& image, bool resizeToImage)
{
    // Same image in every state, told apart by opacity: 1.0 normal, 0.9 under the mouse, 0.6
    // pressed; rescaled to the button with its proportions kept, and the button resized to the
    // image only when resizeToImage is set.
    button.setImages(resizeToImage, true, true, image, 1.0f, juce::Colour(), image, 0.9f, juce::Colour(), image, 0.6f,
                     juce::Colour(), 0.0f);
}

void setDrawable(juce::DrawableButton& button, const juce::XmlElement* svg)
{
    // The button keeps its own copy of the drawable.
    if (auto drawable = Artwork::drawableOf(svg))
        button.setImages(drawable.get());
}
} // namespace

// overlaysManager comes before presetBrowser among the members, so the browser already exists when
// presetBrowser is read from it; this is passed in as the browser's delegate, which is only stored
// at this point.
PluginHeader::PluginHeader(const juce::XmlElement* logoDrawable, const juce::Image& logoImage,
                           const juce::Image& aboutImage, std::vector<juce::String> categories, bool headerOption,
                           std::string id)
    : overlaysManager(this, logoDrawable, aboutImage, headerOption, std::move(categories)),
      presetBrowser(overlaysManager.presetBrowser.get()),
      webSiteButton(settingsFolderName(), juce::DrawableButton::ImageStretched), productId(std::move(id))
{
    setDrawable(helpButton, Artwork::helpIconSvg().get());
    setDrawable(webSiteButton, Artwork::makerLogoSvg().get());

    // Only one of the two logo buttons is added: the SVG one when a drawable is given, else the
    // image one.
    if (logoDrawable != nullptr)
    {
        setDrawable(appLogoButton, logoDrawable);
        addAndMakeVisible(appLogoButton);
    }
    else
    {
        setIcon(logoImageButton, logoImage, false);
        addAndMakeVisible(logoImageButton);
    }

    const UndoPath undo;
    const auto undoPath = undo.getPath(0, 0, 100, 100);
    // Each icon path is built in a 100 x 100 box and stroked into a 100-pixel image; the redo icon
    // is the undo path mirrored, so the two always match.
    setIcon(diceButton, createIconImage(DicePath().getPath(0, 0, 100, 100), 100, 1.0f), true);
    setIcon(undoButton, createIconImage(undoPath, 100, 1.5f), true);
    setIcon(redoButton, createIconImage(UndoPath::mirroredForRedo(undoPath, 100.0f), 100, 1.5f), true);

    for (auto* b : std::initializer_list<juce::Component*> { &appNameButton, &helpButton, &webSiteButton, &updateButton,
                                                             &diceButton, &undoButton, &redoButton })
        addAndMakeVisible(b);
    // Help and the update notice stay hidden until refresh learns a usable address or a newer
    // version; undo and redo start disabled.
    helpButton.setVisible(false);
    updateButton.setVisible(false);
    undoButton.setEnabled(false);
    redoButton.setEnabled(false);

    addAndMakeVisible(presetSelector);
    presetSelector.addAndMakeVisible(previousButton);
    presetSelector.addAndMakeVisible(presetNameButton);
    presetSelector.addAndMakeVisible(nextButton);

    // The middle field of each row goes to textColourOnId; appNameButton's face is fully
    // transparent.
    const struct
    {
        juce::TextButton& button;
        juce::uint32 face, outline, faceOn;
        juce::LookAndFeel& look;
    } colours[] = {
        { appNameButton, 0x00000000, 0x00000000, 0xff1d1d1d, appNameLookAndFeel },
        { updateButton, 0xffff6759, 0xffff6759, 0xff1d1d1d, presetButtonLookAndFeel },
        { presetNameButton, 0xff1d1d1d, 0xff808080, 0xff1d1d1d, presetButtonLookAndFeel },
    };
    for (const auto& c : colours)
    {
        c.button.setColour(juce::TextButton::buttonColourId, juce::Colour(c.face));
        c.button.setColour(juce::TextButton::textColourOnId, juce::Colour(c.outline));
        c.button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(c.faceOn));
        c.button.setLookAndFeel(&c.look);
    }
    updateButton.setButtonText("UPDATE AVAILABLE");

    previousButton.onClick = [this] { selectPreviousPreset(); };
    nextButton.onClick = [this] { selectNextPreset(); };
    presetNameButton.onClick = [this] { togglePresetBrowser(); };
    appLogoButton.onClick = [this] { toggleAboutOverlay(); };
    logoImageButton.onClick = [this] { toggleAboutOverlay(); };
    appNameButton.onClick = [this] { toggleAboutOverlay(); };
    webSiteButton.onClick = [this] { openWebSite(); };
    diceButton.onClick = [this] {
        if (delegate != nullptr)
            delegate->randomiseParameters();
    };
    undoButton.onClick = [this] {
        if (delegate != nullptr)
            delegate->undo();
    };
    redoButton.onClick = [this] {
        if (delegate != nullptr)
            delegate->redo();
    };
    updateButton.onClick = [this] { openUpdatePage(); };
}

// The look-and-feel members are declared after these buttons and are destroyed before them, so the
// buttons must drop their pointers here first.
PluginHeader::~PluginHeader()
{
    presetNameButton.setLookAndFeel(nullptr);
    appNameButton.setLookAndFeel(nullptr);
    updateButton.setLookAndFeel(nullptr);
}

void PluginHeader::resized()
{
    const ScopedEditorMetrics metrics { *this };
    const float product = getDrawingScale() * currentEditorMetrics().thickLineUnit;
    // The line unit is kept at one pixel or more, so the paddings never reach zero. Example with T
    // = 1 on an 800 x 40 header: padY = 2, padX = 1, innerW = 798, innerH = 36.
    const float T = static_cast<double>(product) < 1.0 ? 1.0f : product;
    const int padY = static_cast<int>(2.0f * T);
    const int padX = static_cast<int>(T);
    const int innerW = std::max(0, getWidth() - 2 * padX);
    const int innerH = std::max(0, getHeight() - 2 * padY);

    // Square logo of the inner height; with the example it sits at (3, 2), 36 x 36.
    const juce::Rectangle<int> logo { static_cast<int>(2.0f * T + static_cast<float>(padX)), padY, innerH, innerH };
    appLogoButton.setBounds(logo);
    logoImageButton.setBounds(logo);

    // The selector takes a quarter of the inner width, centred: 0.25 * 798 gives 199, and (599 *
    // 0.5 + 1) gives x = 300.
    const int selW = static_cast<int>(0.25f * static_cast<float>(innerW));
    const int selX = static_cast<int>(static_cast<float>(innerW - selW) * 0.5f + static_cast<float>(padX));
    presetSelector.setBounds(selX, padY, selW, innerH);
    // The arrows are 0.6 of the inner height (21 in the example), placed in presetSelector's own
    // coordinates; the name button fills the gap between them, two pixels after the left arrow and
    // four before the right.
    const int a = static_cast<int>(0.6f * static_cast<float>(innerH));
    const int ay = padY + (innerH - a) / 2;
    previousButton.setBounds(0, ay, a, a);
    nextButton.setBounds(selW - a, ay, a, a);
    presetNameButton.setBounds(juce::Rectangle<int>(juce::Point<int>(previousButton.getRight() + 2, 0),
                                                    juce::Point<int>(nextButton.getX() - 4, innerH)));

    // The name starts four pixels after the logo (x0 = 43 in the example) and ends four before the
    // selector (width 253); the update notice covers the same area.
    const int x0 = static_cast<int>(2.0f * T + static_cast<float>(padX + innerH + 4));
    appNameButton.setBounds(x0, padY, selX - x0 - 4, innerH);
    updateButton.setBounds(appNameButton.getBounds());

    // Dice, undo and redo follow the selector with a gap one arrow wide after the selector and
    // after dice (520, 577, 613 in the example); redo touches undo.
    diceButton.setBounds(selX + selW + a, padY, innerH, innerH);
    undoButton.setBounds(diceButton.getRight() + a, padY, innerH, innerH);
    redoButton.setBounds(undoButton.getRight(), padY, innerH, innerH);

    // Help is half the inner height (18) and centred vertically: (36 - 18) * 0.5 + 2 = 11; the
    // maker's logo takes the last square, at 798 - 36 - 1 = 761.
    const int hs = static_cast<int>(0.5f * static_cast<float>(innerH));
    helpButton.setBounds(static_cast<int>(innerW - 2 * innerH - padX),
                         static_cast<int>((static_cast<float>(innerH) - 0.5f * static_cast<float>(innerH)) * 0.5f
                                          + static_cast<float>(padY)),
                         hs, hs);
    webSiteButton.setBounds(innerW - innerH - padX, padY, innerH, innerH);
}

bool PluginHeader::hitTest(int x, int y)
{
    // Returning false keeps the header and its children from taking the click at that point.
    return !presetBrowser->hasOpenDialog() && juce::Component::hitTest(x, y);
}

void PluginHeader::setPresetName(const juce::String& name)
{
    const bool modified = presetManager != nullptr && presetManager->modified.load();
    presetNameButton.setButtonText(modified ? "*" + name : name);
}

void PluginHeader::refresh()
{
    // exchange(false) takes the flag, so each change is acted on at a single tick; an empty name
    // leaves the shown one unchanged.
    const bool presetChanged = presetManager != nullptr && presetManager->presetChanged.exchange(false);
    if (presetChanged)
    {
        // The name of the preset in use, also once its entry left the list. Read under the
        // manager's lock: a rescan of the user presets may have replaced the preset objects.
        const auto name = presetManager->getCurrentPresetName();
        if (name.isNotEmpty())
            setPresetName(name);
    }
    // Help's click handler is set only when the button first becomes visible; after that, the
    // isVisible check skips this block.
    if (helpAddress.isNotEmpty() && !helpButton.isVisible() && WebPageLauncher::isAcceptable(helpAddress))
    {
        helpButton.setVisible(true);
        helpButton.onClick = [this] { openHelpPage(); };
    }
    if (latestVersion.isNotEmpty() && !updateButton.isVisible() && isNewerThanBuiltIn(latestVersion))
        updateButton.setVisible(true);
    // Runs on every tick, not only on a change: the browser compares the preset in use with the
    // one its open dialog was asked about.
    presetBrowser->closeDialogOnAnotherPreset();
    // A host restore changes the preset behind the browser's back: its row, SAVE and DELETE
    // follow the preset in use (selecting that row loads nothing).
    if (presetChanged)
        selectPresetInUse();
}

void PluginHeader::selectPresetInUse()
{
    if (presetManager == nullptr)
        return;
    // Three cases: the preset object in use gets its row; a preset known only by identity (its
    // file gone) gets a nameless selection with SAVE enabled only for a user preset; with nothing
    // in use, nothing is selected.
    if (auto* current = presetManager->getCurrentPreset())
        presetBrowser->selectPreset(current);
    else if (const auto inUse = presetManager->getCurrentPresetIdentity(); !inUse.isEmpty())
        presetBrowser->selectMissingPreset(inUse.name, presetManager->getCurrentPresetCategories(),
                                           inUse.isUserPreset());
    else
        presetBrowser->selectNoPreset();
}

void PluginHeader::refreshPresetList(std::vector<Preset*> presets)
{
    // The browser gets a copy first, because the vector is then moved into visiblePresets.
    presetBrowser->setPresets(presets);
    visiblePresets = std::move(presets);
}

void PluginHeader::toggleAboutOverlay()
{
    // Each overlay ends up visible only if it is the about overlay and was hidden, so a click
    // shows it over anything else and a second click closes it.
    for (auto* overlay : overlaysManager.overlays)
        overlay->setVisible(overlay == overlaysManager.aboutOverlay.get() && !overlay->isVisible());
}

void PluginHeader::togglePresetBrowser()
{
    // The same toggle for the browser; the delegate hears the browser's new state.
    for (auto* overlay : overlaysManager.overlays)
        overlay->setVisible(overlay == presetBrowser && !overlay->isVisible());
    if (delegate == nullptr)
        return;
    if (presetBrowser->isVisible())
        delegate->presetBrowserOpened();
    else
        delegate->presetBrowserClosed();
}

int PluginHeader::requestedPresetRow() const
{
    // Null goes to indexOf when there is no manager.
    return presetBrowser->presetModel->indexOf(presetManager != nullptr ? presetManager->getRequestedPreset() : nullptr);
}

bool PluginHeader::listsAPresetToStepTo() const
{
    auto* inUse = presetManager != nullptr ? presetManager->getCurrentPreset() : nullptr;
    const auto& items = presetBrowser->presetModel->items;
    // False for an empty list or one that holds only the preset in use; with no preset in use, any
    // row counts.
    return std::any_of(items.begin(), items.end(), [inUse](const PresetObject* item) { return item != inUse; });
}

void PluginHeader::stepThroughPresets(int direction)
{
    // The folder may have changed since the list was read (another program removed it and
    // put it back): read it again, as opening the browser does, rather than stop for good.
    if (!listsAPresetToStepTo() && delegate != nullptr)
        delegate->rereadUserPresets();
    // A refused load says the same of a folder that changed under a list that still has
    // rows (another program swapped it): read it again and step into what it holds now.
    const bool readAgainOnRefusal = delegate != nullptr;
    // The first pass stops at the first refused row only when a delegate can read the folder
    // again; the second pass then goes once round the list without stopping.
    if (stepFromRequestedPreset(direction, readAgainOnRefusal) == StepOutcome::refused)
    {
        delegate->rereadUserPresets();
        stepFromRequestedPreset(direction, false);
    }
}

PluginHeader::StepOutcome PluginHeader::stepFromRequestedPreset(int direction, bool stopAtRefusal)
{
    const int n = presetBrowser->presetModel->getNumRows();
    if (n == 0)
        return StepOutcome::nothingToStepTo;
    // A row index on its own tells nothing about the load: the loop reads the current preset
    // afterwards.
    const int from = requestedPresetRow();
    // From a preset the list does not show: the first row forwards, the last backwards.
    const int start = from >= 0 ? from : (direction > 0 ? -1 : n);
    // A refused load leaves the preset in use as it was (and its row selected): on to the
    // next row then, but never more than once round, should none load.
    for (int k = 1; k <= n; ++k)
    {
        // Double modulo keeps negative steps in range. With n = 5: from row 0 going back, (-1 % 5
        // + 5) % 5 = 4; from an unlisted preset going forward, start -1 gives row 0; going back,
        // start 5 gives row 4.
        const int row = ((start + k * direction) % n + n) % n;
        // Deselects the others and scrolls to the row; the browser's selection handler does the
        // load.
        presetBrowser->presetList->selectRow(row, false, true);
        const auto& items = presetBrowser->presetModel->items;
        // A row past the model's items, or a missing manager, also ends the step as done.
        if (presetManager == nullptr || row >= static_cast<int>(items.size())
            || items[static_cast<std::size_t>(row)] == presetManager->getCurrentPreset())
            return StepOutcome::stepped;
        if (stopAtRefusal)
            return StepOutcome::refused;
    }
    return StepOutcome::refused;
}

void PluginHeader::selectNextPreset() { stepThroughPresets(1); }

void PluginHeader::selectPreviousPreset() { stepThroughPresets(-1); }

void PluginHeader::directorySelected(PresetObject* directory)
{
    // An item that is not a PresetDirectory reaches the delegate as null.
    if (delegate != nullptr)
        delegate->directorySelected(dynamic_cast<PresetDirectory*>(directory));
    // The delegate has refreshed visiblePresets: keep the requested preset selected when
    // the new directory lists a preset of its name.
    auto* requested = presetManager != nullptr ? presetManager->getRequestedPreset() : nullptr;
    if (requested == nullptr)
        return;
    // The match is by name, but the requested preset object itself is selected; the browser
    // deselects all rows when that object has no row in the new list.
    for (const auto* preset : visiblePresets)
        if (preset->name == requested->name)
        {
            presetBrowser->selectPreset(requested);
            break;
        }
}

void PluginHeader::presetSelected(PresetObject* preset)
{
    // Rows that are not Preset objects are ignored.
    if (delegate != nullptr)
        if (auto* p = dynamic_cast<Preset*>(preset))
            delegate->presetSelected(p);
}

PresetActionResult PluginHeader::savePreset()
{
    // The cases are checked in order: no delegate or manager, a preset object in use, a user
    // preset known only by identity, any other identity, then the last save-as name.
    if (delegate == nullptr || presetManager == nullptr)
        return PresetActionResult::refused("no preset is in use");
    // SAVE writes over a user preset only: a factory or pack preset in use (after a host
    // restore the browser has not caught up with) would otherwise overwrite the user's
    // file of its name.
    if (auto* current = presetManager->getCurrentPreset())
        return current->kind == PresetKind::user ? delegate->savePreset(current)
                                                 : PresetActionResult::refused("only user presets can be saved over");
    // A user preset whose file went is saved under its own name, which writes its file
    // anew; never under another name, such as the last save-as.
    const auto inUse = presetManager->getCurrentPresetIdentity();
    if (inUse.isUserPreset())
        return delegate->savePresetAs(presetManager->getCurrentPresetStoredName(),
                                      presetManager->getCurrentPresetCategories());
    if (!inUse.isEmpty())
        return PresetActionResult::refused("only user presets can be saved over");
    // With nothing in use at all, SAVE repeats the last save-as.
    if (saveAsName.isNotEmpty())
        return delegate->savePresetAs(saveAsName, presetManager->selectedCategories);
    return PresetActionResult::refused("no preset is in use");
}

bool PluginHeader::saveWritesOverAFile()
{
    // SAVE writes a user preset in use under its own name (savePreset above); whatever else it
    // would do is asked first, and refused there.
    if (presetManager == nullptr || !presetManager->getCurrentPresetIdentity().isUserPreset())
        return true;
    // True when a file of the stored name is in the folder now, in which case the browser asks
    // before writing.
    return presetManager->userFileHolds(presetManager->getCurrentPresetStoredName());
}

PresetActionResult PluginHeader::savePresetAs(juce::String name, std::vector<juce::String> categories)
{
    // A default result is done = false with an empty refusal.
    if (delegate == nullptr)
        return {};
    // Stored before the delegate answers, so a refused save-as is still the name that a later SAVE
    // with nothing in use repeats.
    saveAsName = name;
    return delegate->savePresetAs(std::move(name), std::move(categories));
}

PresetFileRemoval::Asked PluginHeader::deleteQuestion()
{
    // With no manager, an empty question is returned.
    return presetManager != nullptr ? presetManager->deleteQuestion(presetManager->getCurrentPreset())
                                    : PresetFileRemoval::Asked();
}

PresetActionResult PluginHeader::deletePreset(const PresetFileRemoval::Asked& asked)
{
    auto* current = presetManager != nullptr ? presetManager->getCurrentPreset() : nullptr;
    // refusedForGood: asking again cannot help, whether the file is gone or nothing is in use.
    if (delegate == nullptr || current == nullptr)
    {
        const bool inUse = presetManager != nullptr && !presetManager->getCurrentPresetIdentity().isEmpty();
        return PresetActionResult::refusedForGood(inUse ? "its file is already gone" : "no preset is in use");
    }
    return delegate->deletePreset(current, asked);
}

void PluginHeader::categoriesChanged(std::vector<juce::String> categories)
{
    if (delegate != nullptr)
        delegate->categoriesChanged(std::move(categories));
}

void PluginHeader::searchTextChanged(juce::String text)
{
    if (delegate != nullptr)
        delegate->searchTextChanged(std::move(text));
}

void PluginHeader::favouritesChanged(PresetObject*)
{
    if (delegate != nullptr)
        delegate->favouritesChanged();
}

std::vector<juce::String> PluginHeader::categoriesOf(const Preset* preset)
{
    return presetManager != nullptr ? presetManager->getCategories(preset) : std::vector<juce::String> {};
}

bool PluginHeader::overwritesUserPreset(const juce::String& name)
{
    return presetManager != nullptr && presetManager->overwritesUserPreset(name);
}

PresetInUse PluginHeader::presetInUse()
{
    if (presetManager == nullptr)
        return {};
    // The count of state replacements lets the browser tell apart two presets in use with the same
    // identity.
    return { presetManager->getCurrentPresetIdentity(), presetManager->stateReplacements.load() };
}

void PluginHeader::openWebSite() { WebPageLauncher::open(Artwork::makerWebSiteAddress()); }

// productId is appended directly after "update/".
void PluginHeader::openUpdatePage() { WebPageLauncher::open(updatePageAddress() + juce::String(productId)); }

void PluginHeader::openHelpPage() { WebPageLauncher::open(helpAddress); }

juce::String PluginHeader::updatePageAddress() { return Artwork::makerWebSiteAddress() + "update/"; }

bool PluginHeader::parseVersionString(const juce::String& text, int& major, int& minor, int& patch)
{
    // The outputs are zeroed first, so on failure they stay 0 even when some fields were read.
    major = minor = patch = 0;
    std::istringstream in { text.toStdString() };
    // Not the global locale a host may have set: a German one groups thousands with ".".
    in.imbue(std::locale::classic());
    int values[3] = { 0, 0, 0 };
    in >> values[0];
    for (int i = 1; i < 3 && in; ++i)
    {
        // Skips exactly one character of any kind, so "1-2-3" parses as well as "1.2.3"; "2.0"
        // fails because the third read fails.
        in.get();
        in >> values[i];
    }
    // End of input after the last number sets only eof, not fail, so "1.1.0" gives 1, 1, 0 and
    // true.
    if (!in)
        return false;
    major = values[0];
    minor = values[1];
    patch = values[2];
    return true;
}

bool PluginHeader::isNewerThanBuiltIn(const juce::String& latest)
{
    int builtIn[3], newest[3];
    // The built-in version's return value is not checked.
    parseVersionString(builtInVersion, builtIn[0], builtIn[1], builtIn[2]);
    if (!parseVersionString(latest, newest[0], newest[1], newest[2]))
        return false;
    // True only when the built-in version sorts strictly before the latest one: "1.2.0" is newer
    // than "1.1.0", and "1.1.0" is not.
    return std::lexicographical_compare(builtIn, builtIn + 3, newest, newest + 3);
}

juce::Image PluginHeader::createIconImage(juce::Path path, int size, float strokeFactor)
{
    // A cleared ARGB image, transparent where the stroke does not reach.
    juce::Image image { juce::Image::ARGB, size, size, true };
    juce::Graphics g { image };
    g.setColour(juce::Colour(0xffffffff));
    // The stroke width scales with the image: size 100 and factor 1.5 give 100 / 30 * 1.5 = 5
    // pixels, mitered joins and butt ends.
    if (!g.isClipEmpty() && !path.isEmpty())
        g.strokePath(path, juce::PathStrokeType(static_cast<float>(size) / 30.0f * strokeFactor,
                                                juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return image;
}
