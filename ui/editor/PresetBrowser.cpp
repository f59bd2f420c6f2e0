#include "ui/editor/PresetBrowser.h"

#include "engine/text/TextCase.h"
#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "ui/framework/KeyboardTarget.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/framework/TruncatedBounds.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <utility>

namespace
{

// An answer that did nothing never closes its dialog as if done: it says why.
juce::String reasonOf(const PresetActionResult& result)
{
    return result.refusal.isNotEmpty() ? result.refusal : juce::String("no preset is in use");
}
} // namespace

PresetBrowser::PresetBrowser(std::vector<juce::String> tags, bool packInfo)
    : Overlay(0.85f), categoriesSelector(std::make_unique<CategoriesSelector>()), showPackInfo(packInfo),
      categories(std::move(tags)), packInfoView(std::make_unique<PresetPackInfoView>()),
      directoryModel(std::make_unique<BrowserListBoxModel>()), presetModel(std::make_unique<BrowserListBoxModel>()),
      directoryList(std::make_unique<juce::ListBox>()), presetList(std::make_unique<KeyboardTarget<juce::ListBox>>()),
      searchField(std::make_unique<KeyboardTarget<juce::TextEditor>>()),
      saveButton(std::make_unique<LeftClickButton<juce::TextButton>>("SAVE")),
      saveAsButton(std::make_unique<LeftClickButton<juce::TextButton>>("SAVE AS...")),
      deleteButton(std::make_unique<LeftClickButton<juce::TextButton>>("DELETE")),
      doneButton(std::make_unique<LeftClickButton<juce::TextButton>>("DONE")),
      repeatClickGuard(std::make_unique<RepeatClickGuard>()), confirmDialog(std::make_unique<ConfirmDialog>(this)),
      saveAsDialog(std::make_unique<SaveAsDialog>(this))
{
    directoryModel->delegate = this;
    presetModel->delegate = this;

    // Laid out and kept up to date even when not shown.
    if (showPackInfo)
        addAndMakeVisible(*packInfoView);

    if (!categories.empty())
    {
        categoriesSelector->delegate = this;
        categoriesSelector->setCategories(categories);
        saveAsDialog->categoriesSelector.setCategories(categories);
        addAndMakeVisible(*categoriesSelector);
    }

    const auto background = juce::Colour(Palette::background);
    const auto accent = juce::Colour(Palette::accent);
    addAndMakeVisible(*searchField);
    searchField->setColour(juce::TextEditor::backgroundColourId, background.brighter(0.04f));
    searchField->setColour(juce::TextEditor::outlineColourId, background);
    searchField->setColour(juce::TextEditor::focusedOutlineColourId, accent);
    searchField->setTextToShowWhenEmpty("SEARCH...", juce::Colour(Palette::grey));
    searchField->setSelectAllWhenFocused(true);
    searchField->setJustification(juce::Justification::centredLeft);
    searchField->onTextChange = [this] {
        if (delegate != nullptr)
            delegate->searchTextChanged(searchField->getText());
    };

    // Of the two lists only the presets' takes the keyboard.
    directoryList->setWantsKeyboardFocus(false);
    for (auto* list : { directoryList.get(), presetList.get() })
    {
        addAndMakeVisible(*list);
        list->setColour(juce::ListBox::backgroundColourId, background.withAlpha(static_cast<juce::uint8>(178)));
        list->getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, accent);
    }
    directoryList->setModel(directoryModel.get());
    presetList->setModel(presetModel.get());

    for (auto* b : { saveButton.get(), saveAsButton.get(), deleteButton.get(), doneButton.get() })
    {
        addAndMakeVisible(*b);
        b->setLookAndFeel(&buttonLook);
        b->setColour(juce::TextButton::buttonColourId, background.brighter(0.04f));
        b->setColour(juce::TextButton::textColourOnId, accent);
        b->setColour(juce::TextButton::buttonOnColourId, background);
    }
    deleteButton->setColour(juce::TextButton::textColourOnId, juce::Colour(Palette::red));
    doneButton->setColour(juce::TextButton::textColourOnId, juce::Colour(Palette::grey));

    saveButton->onClick = [this] { saveClicked(); };
    deleteButton->onClick = [this] {
        pendingSaveAs.reset();
        confirmDialog->setMode(ConfirmDialog::deleteMode);
        deleteAskedAbout = delegate != nullptr ? delegate->deleteQuestion() : PresetFileRemoval::Asked();
        open(*confirmDialog);
    };
    saveAsButton->onClick = [this] { open(*saveAsDialog); };
    doneButton->onClick = [this] { setVisible(false); };

    saveButton->setEnabled(false);
    deleteButton->setEnabled(false);
    // Above the lists and buttons, below the dialogs.
    addAndMakeVisible(*repeatClickGuard);
    for (Dialog* dialog : { static_cast<Dialog*>(confirmDialog.get()), static_cast<Dialog*>(saveAsDialog.get()) })
    {
        dialog->clickListener = this;
        addChildComponent(*dialog);
    }
}

PresetBrowser::~PresetBrowser()
{
    for (auto* b : { saveButton.get(), saveAsButton.get(), deleteButton.get(), doneButton.get() })
        b->setLookAndFeel(nullptr);
    directoryList->setModel(nullptr);
    presetList->setModel(nullptr);
}

void PresetBrowser::updateLists()
{
    directoryList->updateContent();
    presetList->updateContent();
    presetList->repaint();
}

void PresetBrowser::setDirectories(std::vector<PresetDirectory*> list)
{
    directoryModel->setItems({ list.begin(), list.end() });
    updateLists();
}

void PresetBrowser::setPresets(std::vector<Preset*> list)
{
    presetModel->setItems({ list.begin(), list.end() });
    updateLists();
}

void PresetBrowser::repaintLists() { updateLists(); }

void PresetBrowser::selectPreset(Preset* preset)
{
    if (preset == nullptr)
        return;
    const int a = presetModel->indexOf(preset);
    const int last = presetList->getLastRowSelected();
    const int b = presetList->isRowSelected(last) ? last : -1;
    // Selecting the row that is already selected would report a second load.
    if (a != b)
    {
        if (a >= 0)
            presetList->selectRow(a, false, true);
        else
            presetList->deselectAllRows();
    }

    const bool user = preset->kind == PresetKind::user;
    saveButton->setEnabled(user);
    deleteButton->setEnabled(user);

    const auto presetCategories = delegate != nullptr ? delegate->categoriesOf(preset) : std::vector<juce::String> {};
    for (auto& button : categoriesSelector->buttons)
    {
        const bool listed = std::find(presetCategories.begin(), presetCategories.end(),
                                      TextCase::lower(button->getButtonText()))
                         != presetCategories.end();
        button->setColour(juce::TextButton::textColourOffId, listed ? juce::Colours::white : juce::Colour(0x00000000));
    }

    if (preset->directory != nullptr)
        packInfoView->update(preset->directory);

    // The proposal follows the selection, but a list refresh never replaces a name the
    // user is typing.
    if (preset->kind != PresetKind::defaultEntry && !saveAsDialog->isVisible())
    {
        saveAsDialog->nameField.setText(preset->name, true);
        saveAsDialog->categoriesSelector.setSelectedCategories(presetCategories);
    }
}

void PresetBrowser::selectNoPreset()
{
    presetList->deselectAllRows();
    saveButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

void PresetBrowser::selectMissingPreset(const juce::String& name, const std::vector<juce::String>& presetCategories,
                                        bool writableAnew)
{
    selectNoPreset();
    saveButton->setEnabled(writableAnew);
    if (!saveAsDialog->isVisible())
    {
        saveAsDialog->nameField.setText(name, true);
        saveAsDialog->categoriesSelector.setSelectedCategories(presetCategories);
    }
}

void PresetBrowser::paint(juce::Graphics& g)
{
    const auto P = getLocalBounds().toFloat();
    g.setColour(juce::Colour(Palette::accent).darker(2.0f).withAlpha(0.9f));
    g.fillRoundedRectangle(P, 0.015f * P.getHeight());
}

void PresetBrowser::resized()
{
    const ScopedEditorMetrics metrics { *this };
    panelBounds = getLocalBounds();
    const auto P = getLocalBounds().toFloat();
    const float m = 0.03f * P.getHeight();
    const float h = 0.5f * m;

    setBoundsTruncated(*packInfoView, P.getX() + h, P.getY() + h, 0.3f * P.getWidth() - m, P.getHeight() - m);

    auto C = P;
    if (showPackInfo)
        C = { P.getX() + 0.3f * P.getWidth(), P.getY(), P.getWidth() - 0.3f * P.getWidth(), P.getHeight() };

    const float T = 0.89f * C.getHeight();
    const float L = C.getWidth() - 0.65f * C.getWidth() - m;
    const auto n = static_cast<float>(categoriesSelector->layoutRows(L));
    const float f = 0.89f - 0.11f * n;
    const float S = 0.11f * T;

    setBoundsTruncated(*searchField, C.getX() + h, C.getY() + h, C.getWidth() - m, S - h);
    auto font = getCustomFontBase();
    font.setHeight(std::max(0.1f, 0.75f * S));
    searchField->setFont(font);
    searchField->applyFontToAllText(font);

    setBoundsTruncated(*directoryList, C.getX() + h, C.getY() + S + h, L, f * T - h);
    setBoundsTruncated(*presetList, C.getWidth() + C.getX() - 0.65f * C.getWidth() + h, C.getY() + S + h,
                       0.65f * C.getWidth() - m, T - S - h);
    setBoundsTruncated(*categoriesSelector, C.getX() + h, (f + 0.11f) * T + C.getY() + h, L,
                       (1.0f - (f + 0.11f)) * T - h);

    const int rowHeight = std::max(1, static_cast<int>(0.1f * T));
    directoryList->setRowHeight(rowHeight);
    presetList->setRowHeight(rowHeight);

    const float k = getMarginUnit();
    const int cw = static_cast<int>(C.getWidth());
    int i = 0;
    for (auto* b : { saveButton.get(), saveAsButton.get(), deleteButton.get(), doneButton.get() })
    {
        setBoundsTruncated(*b, static_cast<float>((i * cw) / 4) + C.getX() + h, T + C.getY() + h,
                           static_cast<float>(cw / 4) - k - 0.25f * m, C.getHeight() - T - m);
        ++i;
    }

    repeatClickGuard->setBounds(getLocalBounds());
    confirmDialog->setBounds(getLocalBounds());
    saveAsDialog->setBounds(getLocalBounds());
}

void PresetBrowser::visibilityChanged()
{
    if (isVisible())
    {
        // The list takes the keys: its arrows step through the presets.
        giveKeyboardToList();
        return;
    }
    // A closed browser leaves no question waiting to be answered when it opens again.
    pendingSaveAs.reset();
    confirmDialog->setVisible(false);
    saveAsDialog->setVisible(false);
}

void PresetBrowser::giveKeyboardToList()
{
    // Without moving the list up: the guard and the dialogs stay above it.
    if (presetList->isShowing())
        presetList->grabKeyboardFocus();
}

bool PresetBrowser::hasOpenDialog() const
{
    return isVisible() && (confirmDialog->isVisible() || saveAsDialog->isVisible());
}

void PresetBrowser::open(Dialog& dialog)
{
    askedAbout = delegate != nullptr ? delegate->presetInUse() : PresetInUse {};
    dialog.showRefusal({});
    dialog.setVisible(true);
}

bool PresetBrowser::stillAboutTheSamePreset()
{
    return delegate == nullptr || delegate->presetInUse().isSameAs(askedAbout);
}

void PresetBrowser::closeDialogOnAnotherPreset()
{
    if (!hasOpenDialog() || stillAboutTheSamePreset())
        return;
    pendingSaveAs.reset();
    confirmDialog->setVisible(false);
    saveAsDialog->setVisible(false);
}

void PresetBrowser::dialogButtonClicked(Dialog& dialog, juce::Rectangle<int> buttonArea)
{
    repeatClickGuard->clicked(getLocalArea(&dialog, buttonArea));
}

std::unique_ptr<juce::ComponentTraverser> PresetBrowser::createKeyboardFocusTraverser()
{
    return std::make_unique<PreferredFocusTraverser>(presetList.get());
}

void PresetBrowser::rowChosen(BrowserListBoxModel* model, PresetObject* item, int)
{
    if (model == directoryModel.get())
    {
        // A fresh choice: the preset reselected afterwards is reported again.
        presetList->deselectAllRows();
        if (delegate != nullptr)
            delegate->directorySelected(item);
        // The column opens at the preset in use where it lists it (selecting its row brought
        // it into view), otherwise at its top, not where the last column was scrolled to.
        if (presetList->getNumSelectedRows() == 0)
            presetList->setVerticalPosition(0.0);
    }
    else if (model == presetModel.get() && delegate != nullptr)
        delegate->presetSelected(item);
}

void PresetBrowser::favouriteToggled(PresetObject* preset)
{
    if (delegate != nullptr)
        delegate->favouritesChanged(preset);
}

void PresetBrowser::confirmed(int mode)
{
    // The preset in use changed since the question came up (the tick had not closed it yet):
    // the answer was about another one.
    if (!stillAboutTheSamePreset())
        pendingSaveAs.reset();
    else if (mode == ConfirmDialog::deleteMode && delegate != nullptr)
    {
        // Only a preset that is really gone loses its row and the buttons that act on it.
        const auto result = delegate->deletePreset(deleteAskedAbout);
        if (result.done)
            keepDeletedPresetInUse();
        else
            showRefused("Not deleted", result);
    }
    else if (mode == ConfirmDialog::overwriteMode && delegate != nullptr)
    {
        auto request = pendingSaveAs;
        const auto result = request.has_value() ? delegate->savePresetAs(request->name, request->categories)
                                                : delegate->savePreset();
        if (result.done)
            pendingSaveAs.reset();
        else
            showRefused("Not saved", result);
    }
    if (!hasOpenDialog())
        giveKeyboardToList();
}

void PresetBrowser::keepDeletedPresetInUse()
{
    // Only a user preset can be deleted, and it stays in use by its name: DELETE has nothing
    // left to act on, SAVE writes its file anew.
    presetList->deselectAllRows();
    deleteButton->setEnabled(false);
    saveButton->setEnabled(askedAbout.preset.name.isNotEmpty());
}

void PresetBrowser::saveClicked()
{
    pendingSaveAs.reset();
    confirmDialog->setMode(ConfirmDialog::overwriteMode);
    // A preset whose file went has nothing to overwrite: written at once, unless a file of
    // its name (in any case) has appeared since. The folder as it is now decides: the list
    // may still show the file, read before another program removed it.
    if (delegate == nullptr || delegate->saveWritesOverAFile())
    {
        open(*confirmDialog);
        return;
    }
    const auto result = delegate->savePreset();
    if (result.done)
    {
        giveKeyboardToList();
        return;
    }
    // Not written: the question comes up with why, to be answered again.
    open(*confirmDialog);
    showRefused("Not saved", result);
}

void PresetBrowser::showRefused(const juce::String& what, const PresetActionResult& result)
{
    // The same question again, now saying why the answer did nothing; it can be answered
    // again unless the cause lasts.
    confirmDialog->showRefusal(what + ": " + reasonOf(result), !result.lasting);
    confirmDialog->setVisible(true);
}

void PresetBrowser::askBeforeOverwriting()
{
    // Still about the preset the save-as dialog opened on.
    saveAsDialog->setVisible(false);
    confirmDialog->setMode(ConfirmDialog::overwriteMode);
    confirmDialog->setVisible(true);
}

void PresetBrowser::save(juce::String name, std::vector<juce::String> list)
{
    if (delegate == nullptr || !stillAboutTheSamePreset())
    {
        saveAsDialog->setVisible(false);
        return;
    }
    // A name that is already a user preset's, or a file's in the folder in any case,
    // replaces that preset: asked first, as SAVE is.
    if (delegate->overwritesUserPreset(name))
    {
        pendingSaveAs = SaveAsRequest { std::move(name), std::move(list) };
        askBeforeOverwriting();
        return;
    }
    const auto result = delegate->savePresetAs(std::move(name), std::move(list));
    if (!result.done)
    {
        // The dialog stays, with what was typed: nothing was saved.
        saveAsDialog->showRefusal("Not saved: " + reasonOf(result));
        return;
    }
    saveAsDialog->setVisible(false);
}

void PresetBrowser::categoriesChanged(std::vector<juce::String> list)
{
    if (delegate != nullptr)
        delegate->categoriesChanged(std::move(list));
}
