/*
 * Keeps a fixed set of rows, created hidden, and shows as many as the current requests need, side
 * by side on a panel inset from the overlay's bounds. showRequests hands each row its request and
 * the undo history before showing the overlay; any row's rowDone hides it, and refresh passes the
 * editor's tick on to the rows that hold an entry.
 */
#include "ui/editor/ControlEditorOverlay.h"

#include "engine/processor/PluginProcessor.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>

ControlEditorOverlay::ControlEditorOverlay() : Overlay(0.95f)
{
    for (std::size_t i = 0; i < maximumRows; ++i)
    {
        rows.push_back(std::make_unique<ControlEditorParameter>(*this));
        addChildComponent(*rows.back());
    }
}

ControlEditorOverlay::~ControlEditorOverlay() = default;

juce::AudioProcessorValueTreeState* ControlEditorOverlay::findHistory() const
{
    if (history != nullptr)
        return history;
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* processor = dynamic_cast<PluginProcessor*>(&editor->processor))
            return &processor->valueTreeState;
    return nullptr;
}

void ControlEditorOverlay::showRequests(std::vector<ControlEditorRequest> requests)
{
    // Requests without a host parameter are dropped before counting, and any beyond the number of
    // rows are cut off.
    std::erase_if(requests, [](const ControlEditorRequest& r) { return r.hostParameter == nullptr; });
    if (requests.empty())
        return;
    if (requests.size() > rows.size())
        requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(rows.size()), requests.end());

    entries = std::move(requests);
    auto* state = findHistory();
    for (std::size_t j = rows.size(); j-- > 0;)
    {
        auto& row = *rows[j];
        if (j < entries.size())
        {
            row.history = state;
            row.setEntry(entries[j]);
            row.setVisible(true);
        }
        else
        {
            // A hidden row keeps its old entry, but refresh does not reach it because refresh
            // stops at entries.size().
            row.setVisible(false);
        }
    }
    // The rows are laid out for the new count before the overlay appears.
    resized();
    setVisible(true);
    toFront(true);
    // Focus only lands on a showing field, so the first row takes it again now.
    rows.front()->valueField->grabKeyboardFocus();
}

void ControlEditorOverlay::rowDone() { setVisible(false); }

void ControlEditorOverlay::refresh()
{
    if (!isVisible())
        return;
    for (std::size_t j = 0; j < entries.size() && j < rows.size(); ++j)
        rows[j]->refresh();
}

void ControlEditorOverlay::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(Palette::accent).darker(2.0f).withAlpha(1.0f));
    const auto panel = panelBounds.toFloat();
    g.fillRoundedRectangle(panel, panel.getHeight() * 0.015f);
}

void ControlEditorOverlay::resized()
{
    const int n = static_cast<int>(entries.size());
    if (n == 0)
    {
        // Laid out before any right click: no rows and no panel to place them on.
        panelBounds = {};
        return;
    }

    const int width = getWidth();
    const int height = getHeight();
    // Negative insets shrink the panel: at 1000 by 600 with two rows it sits at (200, 210), 600 by
    // 180, each row 300 wide; with one row the panel is 200 wide at x 400.
    const int yInset = static_cast<int>(static_cast<float>(height) * -0.35f);
    const int xInset = static_cast<int>((-0.4f / static_cast<float>(n)) * static_cast<float>(width));
    panelBounds = { -xInset, -yInset, std::max(width + 2 * xInset, 0), std::max(height + 2 * yInset, 0) };

    for (int i = 0; i < n; ++i)
        rows[static_cast<std::size_t>(i)]->setBounds(panelBounds.getX() + (panelBounds.getWidth() * i) / n, panelBounds.getY(),
                                                     panelBounds.getWidth() / n, panelBounds.getHeight());
}
