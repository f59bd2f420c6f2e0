#pragma once

#include "ui/framework/LeftClickButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class BrowserListBoxModel;
class PresetObject;

// What a list model reports to its owner (the preset browser); message thread.
class BrowserListBoxModelDelegate
{
public:
    virtual ~BrowserListBoxModelDelegate() = default;
    virtual void rowChosen(BrowserListBoxModel* model, PresetObject* item, int row) = 0;
    virtual void favouriteToggled(PresetObject* preset) = 0;
};

// What a row reports to the model that made it.
class BrowserListBoxItemDelegate
{
public:
    virtual ~BrowserListBoxItemDelegate() = default;
    virtual void favouriteToggled(PresetObject* preset) = 0;
};

// The icon at the left of a row: the directory's icon, or a preset's favourite star,
// which a click toggles.
class BrowserItemButton : public LeftClickButton<juce::ToggleButton>
{
public:
    void paint(juce::Graphics&) override;

    PresetObject* item = nullptr;

private:
    juce::Image userArtwork;  // decoded on the first paint of the user directory's row
};

// One row: the icon button and the item's name. A left press on the body selects the row in
// its list, as a click on the list's own row would; other buttons do nothing (the list's row
// would select, and so load, on any button).
class BrowserListBoxItem : public juce::Component
{
public:
    BrowserListBoxItem();

    void setItem(PresetObject* object);
    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

    BrowserListBoxItemDelegate* delegate = nullptr;
    PresetObject* item = nullptr;
    int row = -1;  // the list row the item is shown in
    BrowserItemButton button;
};

// Drives both lists of the preset browser: the items to show, row backgrounds, row
// components, and selection changes turned into reports.
class BrowserListBoxModel : public juce::ListBoxModel, public BrowserListBoxItemDelegate
{
public:
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow(int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void favouriteToggled(PresetObject* preset) override;

    void setItems(std::vector<PresetObject*> list);
    // First row showing object, or -1.
    int indexOf(const PresetObject* object) const;

    BrowserListBoxModelDelegate* delegate = nullptr;
    std::vector<PresetObject*> items;
};
