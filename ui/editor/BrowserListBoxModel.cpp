/*
 * Feeds a JUCE ListBox from a vector of preset and folder pointers. Each row is a
 * BrowserListBoxItem that holds an icon button and draws the item's name, while the model paints
 * the row's background stripe. A row selection goes to the model's delegate. A favourite toggle
 * goes first to the row item, then through the model to the same delegate.
 */
#include "ui/editor/BrowserListBoxModel.h"

#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "presets/UserDirectoryArtwork.h"
#include "ui/editor/IconPaths.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>

int BrowserListBoxModel::getNumRows() { return static_cast<int>(items.size()); }

void BrowserListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (row < 0 || row >= getNumRows())
        return;
    const auto background = juce::Colour(Palette::background);
    const auto colour = rowIsSelected ? juce::Colour(Palette::accent)
                                      : background.brighter(row % 2 == 0 ? 0.04f : 0.08f);
    g.setColour(colour);
    // The one-pixel edge lets the list's own background show between rows.
    g.fillRect(1, 1, width - 2, height - 2);
}

juce::Component* BrowserListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<BrowserListBoxItem*>(existing);
    if (rowComponent == nullptr)
    {
        // A component of another type is deleted and replaced, as the ListBox hands over the one
        // it passes in.
        delete existing;
        rowComponent = new BrowserListBoxItem();
        rowComponent->delegate = this;
    }
    if (row >= 0 && row < getNumRows())
        rowComponent->setItem(items[static_cast<std::size_t>(row)]);
    else
        rowComponent->setItem(nullptr);
    rowComponent->row = row;
    return rowComponent;
}

void BrowserListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    // A negative row, as when nothing is selected, and a row past the end are ignored.
    if (delegate != nullptr && lastRowSelected >= 0 && lastRowSelected < getNumRows())
        delegate->rowChosen(this, items[static_cast<std::size_t>(lastRowSelected)], lastRowSelected);
}

void BrowserListBoxModel::favouriteToggled(PresetObject* preset)
{
    if (delegate != nullptr)
        delegate->favouriteToggled(preset);
}

void BrowserListBoxModel::setItems(std::vector<PresetObject*> list) { items = std::move(list); }

int BrowserListBoxModel::indexOf(const PresetObject* object) const
{
    const auto it = std::find(items.begin(), items.end(), object);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

BrowserListBoxItem::BrowserListBoxItem() { addAndMakeVisible(button); }

void BrowserListBoxItem::mouseDown(const juce::MouseEvent& e)
{
    if (item == nullptr || !BrowserItemButton::isLeftButtonPress(e))
        return;
    // The selection applies the modifier keys held during the press, treated as a mouse-down
    // rather than a mouse-up.
    if (auto* list = findParentComponentOfClass<juce::ListBox>())
        list->selectRowsBasedOnModifierKeys(row, e.mods, false);
}

void BrowserListBoxItem::setItem(PresetObject* object)
{
    item = object;
    button.item = object;
    repaint();
    if (object == nullptr)
    {
        button.onClick = nullptr;
        return;
    }
    // A folder's button is off and ignores the mouse, so a click on its icon falls through to this
    // row's mouseDown and selects the folder.
    if (object->isDirectory == 1)
    {
        button.setEnabled(false);
        button.setInterceptsMouseClicks(false, false);
        button.onClick = nullptr;
        return;
    }
    auto* preset = static_cast<Preset*>(object);
    button.setEnabled(true);
    button.setInterceptsMouseClicks(true, true);
    // The toggle state is set without notification, so showing a row neither fires onClick nor
    // changes the preset.
    button.setToggleState(preset->favourite, juce::dontSendNotification);
    // The handler is rebuilt on each setItem, so a reused row component acts on its current
    // preset. The button's new toggle state is written to the preset before the model hears of it.
    button.onClick = [this, preset] {
        preset->setFavourite(button.getToggleState());
        if (delegate != nullptr)
            delegate->favouriteToggled(preset);
    };
}

void BrowserListBoxItem::resized()
{
    // A square icon at the left, one pixel in from the row's edge.
    const int s = std::max(0, getHeight() - 2);
    button.setBounds(1, 1, s, s);
}

void BrowserListBoxItem::paint(juce::Graphics& g)
{
    if (item == nullptr)
        return;
    const auto W = static_cast<float>(getWidth());
    const auto H = static_cast<float>(getHeight());
    const float s = H - 2.0f;

    auto font = getCustomFontBase();
    font.setHeight(std::max(0.1f, 0.75f * H));
    g.setFont(font);
    g.setColour(juce::Colours::white);
    // The name starts 6 pixels right of the icon and ends in an ellipsis if too wide; for H = 24
    // it starts at x = 28 in an 18-high font.
    g.drawText(item->name, static_cast<int>(s + 6.0f), 1, static_cast<int>((W - 6.0f) - s), static_cast<int>(H - 2.0f),
               juce::Justification::left, true);
}

void BrowserItemButton::paint(juce::Graphics& g)
{
    if (item == nullptr)
        return;
    const ScopedEditorMetrics metrics { *this };
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    auto colour = juce::Colours::white;
    juce::Path icon;

    if (item->isDirectory == 1)
    {
        const auto kind = static_cast<PresetDirectory*>(item)->packInfo.kind;
        if (kind == DirectoryKind::user)
        {
            // The user-folder artwork is loaded on first paint and kept; while loading gives an
            // invalid image, each paint tries again.
            if (!userArtwork.isValid())
                userArtwork = UserDirectoryArtwork::load();
            if (userArtwork.isValid())
                g.drawImage(userArtwork, juce::Rectangle<float>(0.0f, 0.0f, w, h),
                            juce::RectanglePlacement::stretchToFit);
        }
        else if (kind == DirectoryKind::favourites)
        {
            // A five-point star centred in the left h-by-h square, inner radius 0.15h and outer
            // 0.35h; it is filled here and outlined below.
            icon.addStar({ 0.5f * h, 0.5f * h }, 5, 0.15f * h, 0.35f * h, 0.0f);
            g.setColour(colour);
            g.fillPath(icon);
        }
        else if (kind == DirectoryKind::pack)
            icon = PresetPackPath().getPath(0.0f, 0.0f, w, h);
    }
    else
    {
        // A preset's star darkens while hovered or pressed, and is filled only for a favourite.
        if (isOver() || isDown())
            colour = colour.darker(0.2f);
        icon = StarPath().getPath(0.0f, 0.0f, w, h);
        g.setColour(colour);
        if (static_cast<Preset*>(item)->favourite)
            g.fillPath(icon);
    }
    // An empty path, as for the user folder, gets no outline.
    if (!icon.isEmpty())
    {
        g.setColour(colour);
        g.strokePath(icon, juce::PathStrokeType(getLineThickness(), juce::PathStrokeType::curved,
                                                juce::PathStrokeType::butt));
    }
}
