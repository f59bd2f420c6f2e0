#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Section;
class UIContainer;

// One section on a page.
struct PageItem
{
    Section* section = nullptr;  // not owned
    float widthShare = 1.0f;
    int row = 0;                 // items are listed row by row from row 0
    float heightShare = 1.0f;
    int anchorIndex = 0;         // first item of a new row: the earlier item it starts below
};

// One container in a section column; sizes in column units.
struct SectionItem
{
    int controlId = 0;
    float height = 0.0f;
    float gapBefore = 0.0f;
    float widthFraction = 1.0f;     // of the column width; above 1 reaches over the next columns
    std::vector<int> alternateIds;  // take the same bounds and start hidden
};

struct SectionColumn
{
    std::vector<SectionItem> items;
    float widthShare = 1.0f;
};

// Places sections side by side in rows by relative shares. Owns no section.
class Page : public juce::Component
{
public:
    Page(std::vector<PageItem> items, std::string name);

    void resized() override;

    std::vector<PageItem> items;
    std::string name;
    float maxRowWidth = 0.0f;
    float totalHeightShare = 0.0f;
};

// A titled, tinted panel that lays out its containers in columns. Owns no container.
class Section : public juce::Component
{
public:
    Section(std::vector<SectionColumn> columns, std::string name, std::uint32_t colour, bool hideTitle);

    void resized() override;
    void paint(juce::Graphics&) override;

    // Header switch id, LED id, then every item's id followed by its alternates.
    std::vector<int> getControlIds() const;
    // Every container takes the section colour; alternates are hidden.
    void applyColour();
    // Recolours the section and its containers except the items listed (and their alternates).
    void setColour(std::uint32_t colour, std::vector<int> exceptedIds);

    std::uint32_t colour;
    std::string name;
    std::vector<SectionColumn> columns;
    std::unique_ptr<juce::Label> titleLabel;
    juce::Rectangle<int> contentBounds;
    float titleHeight = 0.0f;
    std::map<int, UIContainer*> containers;  // filled by the editor; not owned
    bool hideTitle;
    int headerSwitchId = -1;
    int ledId = -1;
    UIContainer* headerSwitch = nullptr;  // the on/off container shown left of the title
    bool hasHeaderSwitch = false;
    UIContainer* led = nullptr;           // the LED container shown right of the title

private:
    UIContainer& containerFor(int id) const;
    void colourHeaderControls(juce::Colour c);
};
