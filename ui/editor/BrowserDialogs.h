#pragma once

#include "ui/editor/CategoriesSelector.h"
#include "ui/framework/KeyboardTarget.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Base of the preset browser's dialogs: darkens the browser behind it and draws the
// dialog's panel around `panel`, which the subclass sets in resized.
//
// While it is shown the dialog holds the keyboard: its keyTarget takes it as the dialog
// opens, and again after a click anywhere on the dialog, and the dialog uses every key
// that reaches it, so that none goes on to the browser behind it nor moves the keyboard
// there (Tab). Return confirms; no other key does anything.
class Dialog : public KeyboardTarget<juce::Component>
{
public:
    // Hears every click on a button of a dialog, with the button's area in the dialog
    // (message thread): a press on the same spot right after it is the rest of that click.
    class ClickListener
    {
    public:
        virtual ~ClickListener() = default;
        virtual void dialogButtonClicked(Dialog& dialog, juce::Rectangle<int> buttonArea) = 0;
    };

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void visibilityChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // What Return does: the same as the dialog's confirming button.
    virtual void confirm() = 0;
    // The part of the dialog that holds the keyboard.
    virtual juce::Component& keyTarget() = 0;

    // One short line under the question saying why its answer did nothing (nothing was
    // saved or deleted); empty hides it.
    virtual void showRefusal(const juce::String& line);
    bool showsRefusal() const { return refusal.getText().isNotEmpty(); }

    PresetButtonLookAndFeel buttonLook;
    juce::Label refusal;
    juce::Rectangle<float> panel;
    ClickListener* clickListener = nullptr;

protected:
    Dialog();
    ~Dialog() override;
    // The refusal line's height for a dialog row of rowHeight; 0 while there is none.
    float refusalHeight(float rowHeight) const { return showsRefusal() ? 0.6f * rowHeight : 0.0f; }

    // button's click: reported to the listener, then action.
    void setClickAction(juce::Button& button, std::function<void()> action);
};

class ConfirmDialogDelegate
{
public:
    virtual ~ConfirmDialogDelegate() = default;
    virtual void confirmed(int mode) = 0;
};

// Asks before a user preset is deleted (mode 0) or overwritten (mode 1).
class ConfirmDialog : public Dialog
{
public:
    static constexpr int deleteMode = 0;
    static constexpr int overwriteMode = 1;

    explicit ConfirmDialog(ConfirmDialogDelegate* delegate);
    ~ConfirmDialog() override;

    void setMode(int newMode);

    // Reports the mode and closes; nothing without a delegate, nor while its button is off.
    void confirm() override;
    // The button stays for a retry while the answer may still succeed (a folder that cannot
    // be written now); a refusal whose cause lasts (the file is already gone) turns it off.
    void showRefusal(const juce::String& line, bool answerMayStillSucceed);
    void showRefusal(const juce::String& line) override { showRefusal(line, true); }
    // The question itself holds the keyboard: its buttons never take it.
    juce::Component& keyTarget() override { return *this; }

    void resized() override;

    ConfirmDialogDelegate* delegate;
    juce::Label message;
    LeftClickButton<juce::TextButton> confirmButton;
    LeftClickButton<juce::TextButton> cancelButton;
    int mode = deleteMode;
};

class SaveAsDialogDelegate
{
public:
    virtual ~SaveAsDialogDelegate() = default;
    // categories lower case.
    virtual void save(juce::String name, std::vector<juce::String> categories) = 0;
};

// Asks for the name and categories of a new user preset.
class SaveAsDialog : public Dialog
{
public:
    explicit SaveAsDialog(SaveAsDialogDelegate* delegate);
    ~SaveAsDialog() override;

    // Reports the name and categories for a name the preset manager accepts; the delegate
    // closes the dialog once the save is done or handed on.
    void confirmSave();
    void confirm() override { confirmSave(); }
    // The name field: the proposed name is selected as the dialog opens, typing replaces it.
    juce::Component& keyTarget() override { return nameField; }
    // The name a typed text saves under: its canonical form (PresetName), without what shows
    // nothing before and after it, which would make a second preset that looks like another.
    static juce::String nameOf(const juce::String& typed);
    // Whether SAVE can be pressed for a typed text: its name passes the test the preset
    // manager applies.
    static bool isSavableName(const juce::String& typed);
    // Without a line of its own, says why the name in the field cannot be saved, if it cannot.
    void showRefusal(const juce::String& line) override;

    void resized() override;

    CategoriesSelector categoriesSelector;
    SaveAsDialogDelegate* delegate;
    juce::Label title;
    KeyboardTarget<juce::TextEditor> nameField;
    LeftClickButton<juce::TextButton> saveButton;
    LeftClickButton<juce::TextButton> cancelButton;
};
