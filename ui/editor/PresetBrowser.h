#pragma once

#include "ui/editor/BrowserDialogs.h"
#include "ui/editor/BrowserListBoxModel.h"
#include "ui/editor/CategoriesSelector.h"
#include "ui/editor/Overlay.h"
#include "ui/editor/PresetBrowserDelegate.h"
#include "ui/editor/PresetPackInfoView.h"
#include "ui/editor/RepeatClickGuard.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include <memory>
#include <optional>
#include <vector>

class Preset;
class PresetDirectory;

// The overlay the preset-name button opens: search field, directory and preset lists,
// category filter, SAVE / SAVE AS... / DELETE / DONE, and their dialogs. It holds no
// preset data of its own: it shows the pointers it is handed and reports every choice to
// its delegate, which hands fresh lists back.
//
// A dialog, once open, is all that takes input until it is answered (its keys, the clicks
// on it; the header asks hasOpenDialog), and its answer acts only on the preset in use when
// it opened: a load or a host restore meanwhile closes it unanswered. A DELETE question
// keeps the file it was opened on, as it stood then: its answer removes no other file
// holding other bytes, whatever the list takes for the preset by then. An answer that did
// nothing leaves the dialog open with the reason.
class PresetBrowser : public Overlay,
                      public BrowserListBoxModelDelegate,
                      public ConfirmDialogDelegate,
                      public SaveAsDialogDelegate,
                      public CategoriesSelectorDelegate,
                      public Dialog::ClickListener
{
public:
    explicit PresetBrowser(std::vector<juce::String> categories = {}, bool showPackInfo = false);
    ~PresetBrowser() override;

    void setDirectories(std::vector<PresetDirectory*> list);
    void setPresets(std::vector<Preset*> list);
    // Reflects preset (not null): its row, SAVE / DELETE, category outlines, pack panel
    // and the save-as proposal.
    void selectPreset(Preset* preset);
    // No preset is in use: no row selected, nothing for SAVE or DELETE to act on.
    void selectNoPreset();
    // The preset in use has no row (its file went, or the host restored one this machine
    // lacks): no row selected, DELETE off, and SAVE AS proposes its name. SAVE stays on for
    // a user preset, whose file it writes anew: asked first only when another file of its
    // name has appeared meanwhile.
    void selectMissingPreset(const juce::String& name, const std::vector<juce::String>& presetCategories,
                             bool writableAnew);
    void repaintLists();

    // Whether the browser shows one of its dialogs.
    bool hasOpenDialog() const;
    // The editor's tick: closes a dialog whose preset is no longer the one in use.
    void closeDialogOnAnotherPreset();

    void paint(juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    // Keys the browser hands on go to the preset list, whose arrows step through the presets.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    void rowChosen(BrowserListBoxModel* model, PresetObject* item, int row) override;
    void favouriteToggled(PresetObject* preset) override;
    void confirmed(int mode) override;
    void save(juce::String name, std::vector<juce::String> categories) override;
    void categoriesChanged(std::vector<juce::String> categories) override;
    void dialogButtonClicked(Dialog& dialog, juce::Rectangle<int> buttonArea) override;

    std::unique_ptr<CategoriesSelector> categoriesSelector;
    PresetBrowserDelegate* delegate = nullptr;
    bool showPackInfo;
    std::vector<juce::String> categories;
    std::unique_ptr<PresetPackInfoView> packInfoView;
    // The models outlive the lists that point at them.
    std::unique_ptr<BrowserListBoxModel> directoryModel;
    std::unique_ptr<BrowserListBoxModel> presetModel;
    std::unique_ptr<juce::ListBox> directoryList;
    std::unique_ptr<juce::ListBox> presetList;
    std::unique_ptr<juce::TextEditor> searchField;
    std::unique_ptr<juce::TextButton> saveButton, saveAsButton, deleteButton, doneButton;
    PresetButtonLookAndFeel buttonLook;
    std::unique_ptr<RepeatClickGuard> repeatClickGuard;
    std::unique_ptr<ConfirmDialog> confirmDialog;
    std::unique_ptr<SaveAsDialog> saveAsDialog;

private:
    void updateLists();
    void askBeforeOverwriting();
    // SAVE for the preset in use: asked first only when a file of its name is in the folder
    // as SAVE is pressed, whatever the list still shows.
    void saveClicked();
    // The preset in use was deleted: it keeps no row, nor DELETE, but SAVE writes it anew.
    void keepDeletedPresetInUse();
    // The confirmation's question again, with why its answer did nothing ("Not deleted").
    void showRefused(const juce::String& what, const PresetActionResult& result);
    // Shows dialog about the preset in use now.
    void open(Dialog& dialog);
    // Whether the preset in use is still the one the open dialog was opened on.
    bool stillAboutTheSamePreset();
    void giveKeyboardToList();

    PresetInUse askedAbout;
    // The bytes the delete confirmation is about, as the preset's file held them when it opened.
    PresetFileRemoval::Asked deleteAskedAbout;

    // A save under a name that is already a user preset's, waiting for the confirmation.
    struct SaveAsRequest
    {
        juce::String name;
        std::vector<juce::String> categories;
    };
    std::optional<SaveAsRequest> pendingSaveAs;
};
