#pragma once

#include "ui/editor/CategoriesSelector.h"
#include "ui/framework/KeyboardTarget.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Base of the preset browser's dialogs: darkens the browser behind it and draws the
// dialog's panel around `panel`, which the subclass sets in resized.
class Dialog : public juce::Component
{
public:
    void paint(juce::Graphics&) override;

    PresetButtonLookAndFeel buttonLook;
    juce::Rectangle<float> panel;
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

    void resized() override;
    void visibilityChanged() override;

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

    // Reports the name and categories and closes, for a name the preset manager accepts.
    void confirmSave();
    // Whether SAVE can be pressed for name: the same test the preset manager applies.
    static bool isSavableName(const juce::String& name);

    void resized() override;
    void visibilityChanged() override;

    CategoriesSelector categoriesSelector;
    SaveAsDialogDelegate* delegate;
    juce::Label title;
    KeyboardTarget<juce::TextEditor> nameField;
    LeftClickButton<juce::TextButton> saveButton;
    LeftClickButton<juce::TextButton> cancelButton;
};
