/*
 * Implements the preset browser's dialogs. Dialog paints a dimmed backdrop and a box around the
 * subclass's panel and keeps the keyboard inside. It wires each button so a click is first
 * reported to clickListener and then runs its action. ConfirmDialog asks before a delete or
 * overwrite and reports the mode to its delegate; SaveAsDialog checks the typed name with
 * PresetManager and hands the canonical name and chosen categories to its delegate. Both reserve
 * room for the refusal line only while it has text, so showRefusal lays the dialog out again.
 */
#include "ui/editor/BrowserDialogs.h"

#include "presets/PresetManager.h"
#include "presets/PresetName.h"
#include "ui/framework/TruncatedBounds.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
// Every styled button gets the same two background shades; only the on-state text colour varies:
// red for DELETE, accent for SAVE, grey for CANCEL.
void styleButton(juce::TextButton& button, juce::LookAndFeel& look, juce::uint32 outline)
{
    button.setLookAndFeel(&look);
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(Palette::background).brighter(0.04f));
    button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(Palette::background));
    button.setColour(juce::TextButton::textColourOnId, juce::Colour(outline));
}

} // namespace

Dialog::Dialog()
{
    // The refusal line starts hidden (added as a child but not made visible), is never squeezed
    // horizontally, and lets clicks pass through to the dialog.
    refusal.setLookAndFeel(&buttonLook);
    refusal.setJustificationType(juce::Justification::centred);
    refusal.setColour(juce::Label::textColourId, juce::Colour(Palette::red));
    refusal.setMinimumHorizontalScale(1.0f);
    refusal.setInterceptsMouseClicks(false, false);
    addChildComponent(refusal);
}

Dialog::~Dialog() { refusal.setLookAndFeel(nullptr); }

void Dialog::showRefusal(const juce::String& line)
{
    refusal.setText(line, juce::dontSendNotification);
    // The layout is redone because refusalHeight depends on whether the line has text; the panel
    // grows or shrinks by that height.
    refusal.setVisible(line.isNotEmpty());
    resized();
    repaint();
}

void Dialog::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float corner = 0.015f * bounds.getHeight();
    g.setColour(juce::Colour(Palette::background).withAlpha(0.5f));
    g.fillRoundedRectangle(bounds, corner);

    // The drawn box is the panel grown by 10% of its size on each side; a 240 by 90 panel gives a
    // 288 by 108 box.
    const float dx = 0.1f * panel.getWidth();
    const float dy = 0.1f * panel.getHeight();
    const juce::Rectangle<float> around { panel.getX() - dx, panel.getY() - dy,
                                          std::max(0.0f, panel.getWidth() + 2.0f * dx),
                                          std::max(0.0f, panel.getHeight() + 2.0f * dy) };
    g.setColour(juce::Colour(Palette::accent).darker(2.0f));
    g.fillRoundedRectangle(around, corner);
}

bool Dialog::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::returnKey))
        confirm();
    return true;
}

void Dialog::visibilityChanged()
{
    if (!isVisible())
        return;
    // The dialog is raised without taking focus, then its key target is raised and takes the
    // keyboard.
    toFront(false);
    keyTarget().toFront(true);
}

std::unique_ptr<juce::ComponentTraverser> Dialog::createKeyboardFocusTraverser()
{
    // A click on the dialog's background or text puts the keyboard back into the dialog;
    // JUCE's own choice, the browser's, would be the preset list behind it.
    return std::make_unique<PreferredFocusTraverser>(&keyTarget());
}

void Dialog::setClickAction(juce::Button& button, std::function<void()> action)
{
    // The area is the button's bounds in dialog coordinates. The listener is told before the
    // action runs, and for CANCEL or a confirm that action hides the dialog.
    button.onClick = [this, &button, act = std::move(action)] {
        if (clickListener != nullptr)
            clickListener->dialogButtonClicked(*this, getLocalArea(&button, button.getLocalBounds()));
        act();
    };
}

ConfirmDialog::ConfirmDialog(ConfirmDialogDelegate* d) : delegate(d)
{
    setWantsKeyboardFocus(true);

    message.setLookAndFeel(&buttonLook);
    message.setText("Are you sure you want to delete this preset?", juce::dontSendNotification);
    message.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(message);

    cancelButton.setButtonText("CANCEL");
    confirmButton.setButtonText("DELETE");
    styleButton(confirmButton, buttonLook, Palette::red);
    styleButton(cancelButton, buttonLook, Palette::grey);
    addAndMakeVisible(confirmButton);
    addAndMakeVisible(cancelButton);

    // CANCEL only hides the dialog; nothing is reported to the delegate.
    setClickAction(cancelButton, [this] { setVisible(false); });
    setClickAction(confirmButton, [this] { confirm(); });
}

void ConfirmDialog::confirm()
{
    // A disabled confirm button also blocks Return, since keyPressed leads here too.
    if (delegate == nullptr || !confirmButton.isEnabled())
        return;
    // Hidden first: the report may show other components (the browser's list).
    const int confirmedMode = mode;
    setVisible(false);
    delegate->confirmed(confirmedMode);
}

ConfirmDialog::~ConfirmDialog()
{
    message.setLookAndFeel(nullptr);
    confirmButton.setLookAndFeel(nullptr);
    cancelButton.setLookAndFeel(nullptr);
}

void ConfirmDialog::showRefusal(const juce::String& line, bool answerMayStillSucceed)
{
    Dialog::showRefusal(line);
    confirmButton.setEnabled(answerMayStillSucceed);
}

void ConfirmDialog::setMode(int newMode)
{
    mode = newMode;
    // Clearing the refusal goes through the one-argument override, which turns the confirm button
    // back on for the new question.
    showRefusal({});
    const struct
    {
        const char* button;
        juce::uint32 colour;
        const char* text;
    } modes[] = {
        { "DELETE", Palette::red, "Are you sure you want to delete this preset?" },
        { "SAVE", Palette::accent, "Are your sure you want to overwrite this preset?" },
    };
    // Any other mode blanks the button's text and the question, and makes the button's text colour
    // fully transparent.
    if (newMode == deleteMode || newMode == overwriteMode)
    {
        const auto& m = modes[newMode];
        confirmButton.setButtonText(m.button);
        confirmButton.setColour(juce::TextButton::textColourOnId, juce::Colour(m.colour));
        message.setText(m.text, juce::dontSendNotification);
    }
    else
    {
        confirmButton.setButtonText({});
        confirmButton.setColour(juce::TextButton::textColourOnId, juce::Colour(0x00000000));
        message.setText({}, juce::dontSendNotification);
    }
}

void ConfirmDialog::resized()
{
    const auto W = static_cast<float>(getWidth());
    const auto H = static_cast<float>(getHeight());
    // Example, H = 500 and W = 1000 with a refusal shown: e = 50, r = 30, the panel is at (300,
    // 185) sized 400 by 130, and the buttons start at y = 270, each 197.5 wide and 45 high.
    const float e = 0.5f * 0.2f * H;
    // The refusal line, when there is one, between the question and the buttons.
    const float r = refusalHeight(e);
    panel = { 0.3f * W, 0.4f * H - 0.5f * r, W - 2.0f * 0.3f * W, 0.2f * H + r };
    const float g = 0.1f * e;
    const float k = 0.5f * g;
    const float buttonsY = e + r + panel.getY() + g;
    setBoundsTruncated(message, panel.getX(), panel.getY(), panel.getWidth(), e - k);
    setBoundsTruncated(refusal, panel.getX(), panel.getY() + e - k, panel.getWidth(), r);
    setBoundsTruncated(confirmButton, panel.getX(), buttonsY, 0.5f * panel.getWidth() - k, e - g);
    setBoundsTruncated(cancelButton, 0.5f * panel.getWidth() + panel.getX() + k, buttonsY,
                       0.5f * panel.getWidth() - k, e - g);
}

SaveAsDialog::SaveAsDialog(SaveAsDialogDelegate* d) : delegate(d)
{
    categoriesSelector.singleRow = true;
    title.setText("Save preset as...", juce::dontSendNotification);
    saveButton.setButtonText("SAVE");
    cancelButton.setButtonText("CANCEL");

    for (auto* c : std::initializer_list<juce::Component*> { &title, &nameField, &categoriesSelector, &cancelButton,
                                                             &saveButton })
        addAndMakeVisible(c);

    title.setLookAndFeel(&buttonLook);
    title.setJustificationType(juce::Justification::centred);
    styleButton(saveButton, buttonLook, Palette::accent);
    styleButton(cancelButton, buttonLook, Palette::grey);

    const auto background = juce::Colour(Palette::background);
    nameField.setColour(juce::TextEditor::backgroundColourId, background.brighter(0.04f));
    nameField.setColour(juce::TextEditor::outlineColourId, juce::Colour(Palette::white));
    nameField.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(Palette::accent));
    nameField.setTextToShowWhenEmpty("ENTER PRESET NAME...", juce::Colour(Palette::grey));
    nameField.setSelectAllWhenFocused(true);
    nameField.setJustification(juce::Justification::centredLeft);

    setClickAction(cancelButton, [this] { setVisible(false); });
    setClickAction(saveButton, [this] { confirmSave(); });
    nameField.onReturnKey = [this] { confirmSave(); };
    // The name becomes a file name: SAVE only for a name the preset manager would write, and
    // why not for any other typed text (a name may look right and hide a character).
    nameField.onTextChange = [this] {
        // SAVE is enabled by the raw typed text. confirmSave, reached by SAVE and Return alike,
        // checks the canonical name again before reporting. The refusal line is rebuilt for the
        // new text, which drops any earlier failure.
        saveButton.setEnabled(PresetManager::whyNotAPresetName(nameField.getText()).isEmpty());
        showRefusal({});
    };
    // SAVE starts off until the name field's text changes.
    saveButton.setEnabled(false);
}

SaveAsDialog::~SaveAsDialog()
{
    title.setLookAndFeel(nullptr);
    saveButton.setLookAndFeel(nullptr);
    cancelButton.setLookAndFeel(nullptr);
}

juce::String SaveAsDialog::nameOf(const juce::String& typed)
{
    return PresetName::canonical(typed);
}

bool SaveAsDialog::isSavableName(const juce::String& typed) { return PresetManager::isValidPresetName(nameOf(typed)); }

void SaveAsDialog::showRefusal(const juce::String& line)
{
    // The proposal may be a name no one can type (a file's, longer than a typed name): the
    // dialog opens saying why SAVE is off.
    const auto typed = nameField.getText();
    const auto reason = PresetManager::whyNotAPresetName(typed);
    // An empty field shows no reason; otherwise a non-empty reason is shown after "Cannot be
    // saved: ". A line passed by the caller takes precedence over either.
    const auto whyNot = typed.isEmpty() || reason.isEmpty() ? juce::String() : "Cannot be saved: " + reason;
    Dialog::showRefusal(line.isNotEmpty() ? line : whyNot);
}

void SaveAsDialog::confirmSave()
{
    const auto name = nameOf(nameField.getText());
    if (delegate == nullptr || !isSavableName(name))
        return;
    // The categories are copied from the selector and handed over by value with the name.
    const auto categories = categoriesSelector.selectedCategories;
    delegate->save(name, categories);
}

void SaveAsDialog::resized()
{
    const auto W = static_cast<float>(getWidth());
    const auto H = static_cast<float>(getHeight());
    // Example, H = 500 with no refusal: f = 50, and the panel starts at y = 150 and is 200 high.
    // The title, name and category rows each take 50, and the buttons start at y = 302.5, 45 high.
    const float f = 0.25f * 0.4f * H;
    // The refusal line, when there is one, just above the buttons.
    const float r = refusalHeight(f);
    panel = { 0.25f * W, 0.3f * H - 0.5f * r, W - 2.0f * 0.25f * W, 0.4f * H + r };
    const float g = 0.1f * f;
    const float k = 0.5f * g;
    const float x = panel.getX();
    const float y = panel.getY();
    const float w = panel.getWidth();

    setBoundsTruncated(title, x, k + y, w, f - g);
    setBoundsTruncated(nameField, x, f + y + k, w, f - g);
    auto font = getCustomFontBase();
    // The name text is 75% of a row high (37.5 for f = 50) and never below 0.1.
    font.setHeight(std::max(0.1f, 0.75f * f));
    nameField.applyFontToAllText(font);
    // The selector lays its rows out for the panel width before it gets its bounds.
    categoriesSelector.layoutRows(w);
    setBoundsTruncated(categoriesSelector, x, 2.0f * f + y + 1.5f * g, w, f - 3.0f * g);
    setBoundsTruncated(refusal, x, 3.0f * f + y, w, r);
    setBoundsTruncated(saveButton, x, 3.0f * f + r + y + k, 0.5f * w - k, f - g);
    setBoundsTruncated(cancelButton, 0.5f * w + x + k, 3.0f * f + r + y + k, 0.5f * w - k, f - g);
}
