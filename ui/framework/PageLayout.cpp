/*
 * Lays sections out on a page, and containers inside a section, by relative shares of the space
 * they get. A Page walks its items row by row. Each item goes right of the previous one, and a new
 * row starts below an earlier anchor item. A Section places its containers in columns beneath its
 * title row and tints its background. The editor must fill Section::containers before resized,
 * applyColour or setColour runs, because each of them looks up every listed id and throws on a
 * missing one.
 */
#include "ui/framework/PageLayout.h"

#include "engine/parameters/IndexErrors.h"
#include "engine/text/TextCase.h"
#include "ui/framework/UIContainer.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>

Page::Page(std::vector<PageItem> i, std::string n) : items(std::move(i)), name(std::move(n))
{
    // Per row, this keeps the sum of its width shares and the smallest height share among its
    // items.
    std::map<int, float> rowWidths;
    std::map<int, float> rowHeights;
    for (const auto& item : items)
    {
        if (item.section != nullptr)
            addAndMakeVisible(*item.section);
        rowWidths[item.row] += item.widthShare;
        const auto found = rowHeights.find(item.row);
        // A row is as tall as its smallest share, so heights 2 and 3 in one row count 2 toward
        // totalHeightShare.
        if (found == rowHeights.end() || item.heightShare < found->second)
            rowHeights[item.row] = item.heightShare;
    }
    for (const auto& [row, width] : rowWidths)
        maxRowWidth = std::max(maxRowWidth, width);
    for (const auto& [row, height] : rowHeights)
        totalHeightShare += height;
}

void Page::resized()
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    float x = 0.0f, y = 0.0f;
    int currentRow = 0;
    std::vector<float> lefts, bottoms;
    for (const auto& item : items)
    {
        // A new row starts at the left edge and bottom of its anchor, which is an index into the
        // items already placed. An anchor not yet placed throws, and so does a first item outside
        // row 0.
        if (item.row != currentRow)
        {
            if (item.anchorIndex < 0 || static_cast<std::size_t>(item.anchorIndex) >= lefts.size())
                throwInvalidSubscript();
            x = lefts[static_cast<std::size_t>(item.anchorIndex)];
            y = bottoms[static_cast<std::size_t>(item.anchorIndex)];
            currentRow = item.row;
        }
        // Shares that sum to nothing give empty sections rather than undefined sizes.
        const float h = totalHeightShare > 0.0f ? H * item.heightShare / totalHeightShare : 0.0f;
        // Example: row 0 holds A and B (width 1, height 2 each) and row 1 holds C (width 2, height
        // 1, anchor 0). That gives maxRowWidth 2 and totalHeightShare 3. On 600 by 300 pixels, A
        // lands at (0, 0, 300, 200), B at (300, 0, 300, 200) and C at (0, 200, 600, 100).
        const float w = maxRowWidth > 0.0f ? W * item.widthShare / maxRowWidth : 0.0f;
        if (item.section != nullptr)
            item.section->setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
        // Every item is recorded, null sections included, so anchor indexes count items rather
        // than sections.
        lefts.push_back(x);
        bottoms.push_back(y + h);
        x += w;
    }
}

Section::Section(std::vector<SectionColumn> c, std::string n, std::uint32_t col, bool hide)
    : colour(col), name(std::move(n)), columns(std::move(c)), titleLabel(std::make_unique<juce::Label>()), hideTitle(hide)
{
    // The label always exists, but only a shown title upper-cases the name and adds the label as a
    // child.
    if (!hideTitle)
    {
        name = TextCase::upper(name);
        titleLabel->setText(juce::String(name), juce::dontSendNotification);
        titleLabel->setJustificationType(juce::Justification::centred);
        titleLabel->setColour(juce::Label::textColourId, juce::Colour(colour));
        titleLabel->setBorderSize({});
        addAndMakeVisible(*titleLabel);
    }
}

UIContainer& Section::containerFor(int id) const
{
    const auto it = containers.find(id);
    if (it == containers.end() || it->second == nullptr)
        throwInvalidKey();
    return *it->second;
}

void Section::resized()
{
    const ScopedEditorMetrics metrics { *this };
    const float M = getMarginUnit();
    const int dx = static_cast<int>(2.0f * M);
    const int dy = static_cast<int>(M);
    // The content sits two margin units in from each side and one from the top and bottom, and is
    // never narrower than zero.
    contentBounds = { dx, dy, std::max(0, getWidth() - 2 * dx), std::max(0, getHeight() - 2 * dy) };

    if (hideTitle)
    {
        titleHeight = 0.0f;
    }
    else
    {
        auto font = getCustomFont();
        font.setHeight(juce::jlimit(0.1f, 10000.0f, font.getHeight() * 1.5f));
        titleLabel->setFont(font);
        // The title row is 1.5 times the custom font, clamped, plus a tenth. A hidden title leaves
        // 0, so the columns take the whole content height.
        titleHeight = 1.1f * font.getHeight();
        titleLabel->setBounds(contentBounds.getX(), contentBounds.getY(), contentBounds.getWidth(),
                              static_cast<int>(titleHeight));
    }
    const int square = static_cast<int>(titleHeight);
    // The header controls are squares as tall as the title row: the switch sits at the section's
    // left edge and the LED flush with its right edge, both outside the content inset.
    if (headerSwitch != nullptr)
        headerSwitch->setBounds(0, contentBounds.getY(), square, square);
    if (led != nullptr)
        led->setBounds(static_cast<int>(static_cast<float>(getWidth()) - titleHeight), contentBounds.getY(), square,
                       square);

    const float cx = static_cast<float>(contentBounds.getX());
    const float cy = static_cast<float>(contentBounds.getY());
    const float cw = static_cast<float>(contentBounds.getWidth());
    const float ch = static_cast<float>(contentBounds.getHeight());
    float shareSum = 0.0f;
    float tallest = 0.0f;
    for (const auto& column : columns)
    {
        shareSum += column.widthShare;
        float total = 0.0f;
        for (const auto& item : column.items)
            total += item.gapBefore + item.height;
        tallest = std::max(tallest, total);
    }
    // f is pixels per column width share. g is pixels per height unit, chosen so the tallest
    // column (gaps plus heights) fills the content below the title.
    const float f = shareSum > 0.0f ? cw / shareSum : 0.0f;
    const float g = tallest > 0.0f ? (ch - titleHeight) / tallest : 0.0f;

    float prefix = 0.0f;
    for (const auto& column : columns)
    {
        float run = 0.0f;
        for (const auto& item : column.items)
        {
            run += item.gapBefore;
            // Example: content 300 wide with column shares 1 and 2 gives f = 100. The second
            // column starts 100 pixels in, and an item there with widthFraction 1 is 201 wide; the
            // added pixel covers what truncation loses.
            const juce::Rectangle<int> bounds { static_cast<int>(cx + f * prefix),
                                                static_cast<int>(run * g + cy + titleHeight),
                                                static_cast<int>(item.widthFraction * column.widthShare * f + 1.0f),
                                                static_cast<int>(item.height * g + 1.0f) };
            containerFor(item.controlId).setBounds(bounds);
            // Alternates get exactly the same rectangle as the main container.
            for (const int alternate : item.alternateIds)
                containerFor(alternate).setBounds(bounds);
            run += item.height;
        }
        prefix += column.widthShare;
    }
}

void Section::paint(juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const auto c = juce::Colour(colour);
    // The tint runs from alpha 54 at the top down to 3 at the bottom, inside a one-pixel inset.
    g.setGradientFill(juce::ColourGradient(c.withAlpha(static_cast<juce::uint8>(54)), 0.0f, 1.0f,
                                           c.withAlpha(static_cast<juce::uint8>(3)), 0.0f,
                                           static_cast<float>(std::max(0, H - 2)), false));
    g.fillRect(1, 1, std::max(0, W - 2), std::max(0, H - 2));
}

std::vector<int> Section::getControlIds() const
{
    std::vector<int> ids;
    // The switch id counts only while hasHeaderSwitch is set. Ids are listed as stored, and
    // duplicates are not removed.
    if (headerSwitchId >= 0 && hasHeaderSwitch)
        ids.push_back(headerSwitchId);
    if (ledId >= 0)
        ids.push_back(ledId);
    for (const auto& column : columns)
        for (const auto& item : column.items)
        {
            ids.push_back(item.controlId);
            ids.insert(ids.end(), item.alternateIds.begin(), item.alternateIds.end());
        }
    return ids;
}

void Section::colourHeaderControls(juce::Colour c)
{
    if (headerSwitch != nullptr)
        headerSwitch->setColour(c);
    if (led != nullptr)
        led->setColour(c);
}

void Section::applyColour()
{
    const auto c = juce::Colour(colour);
    // The header controls belong to the section, not to an item: a section without items
    // has them too.
    colourHeaderControls(c);
    for (const auto& column : columns)
        for (const auto& item : column.items)
        {
            containerFor(item.controlId).setColour(c);
            for (const int alternate : item.alternateIds)
            {
                auto& container = containerFor(alternate);
                container.setVisible(false);
                container.setColour(c);
            }
        }
}

void Section::setColour(std::uint32_t newColour, std::vector<int> exceptedIds)
{
    colour = newColour;
    const auto c = juce::Colour(colour);
    titleLabel->setColour(juce::Label::textColourId, c);
    colourHeaderControls(c);
    for (const auto& column : columns)
        for (const auto& item : column.items)
        {
            // Only an item's main id is matched. An excepted item keeps its colour along with its
            // alternates, while listing an alternate's own id changes nothing.
            if (std::find(exceptedIds.begin(), exceptedIds.end(), item.controlId) != exceptedIds.end())
                continue;
            containerFor(item.controlId).setColour(c);
            for (const int alternate : item.alternateIds)
                containerFor(alternate).setColour(c);
        }
    // Repaints so the background gradient takes the new colour.
    repaint();
}
