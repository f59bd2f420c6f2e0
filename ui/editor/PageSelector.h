#pragma once

#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

class PageSelectorDelegate
{
public:
    virtual ~PageSelectorDelegate() = default;
    // The tab of pageIndex was clicked.
    virtual void showPage(int pageIndex) = 0;
};

// One radio tab per page of the design, side by side with a one-pixel border; a click asks
// the delegate to show that page. The editor shows it only for designs of two or more pages.
class PageSelector : public juce::Component
{
public:
    PageSelector() = default;
    ~PageSelector() override;

    // Adds one tab per name (once, after construction); selectedIndex outside the names
    // leaves every tab off.
    void build(std::vector<std::string> pageNames, int selectedIndex);
    void resized() override;

    PageSelectorDelegate* delegate = nullptr;
    std::vector<juce::ToggleButton*> tabs;
    ButtonLookAndFeel look;
};
