#include "ui/editor/PageSelector.h"

#include "ui/framework/LeftClickButton.h"

PageSelector::~PageSelector()
{
    // The tabs go before the look they use.
    for (auto* tab : tabs)
        delete tab;
    tabs.clear();
}

void PageSelector::build(std::vector<std::string> pageNames, int selectedIndex)
{
    for (std::size_t i = 0; i < pageNames.size(); ++i)
    {
        const int index = static_cast<int>(i);
        auto* tab = new LeftClickButton<juce::ToggleButton>();
        tab->setLookAndFeel(&look);
        tab->setButtonText(juce::String::fromUTF8(pageNames[i].c_str()));
        tab->setRadioGroupId(1);
        tab->setClickingTogglesState(true);
        tabs.push_back(tab);
        addAndMakeVisible(tab);
        if (index == selectedIndex)
            tab->setToggleState(true, juce::dontSendNotification);
        // JUCE also calls the handler of the tab the radio group switches off; only the tab
        // that is now on names the page to show.
        tab->onClick = [this, index, tab] {
            if (delegate != nullptr && tab->getToggleState())
                delegate->showPage(index);
        };
    }
    resized();
}

void PageSelector::resized()
{
    if (tabs.empty())
        return;
    const int innerW = std::max(0, getWidth() - 2);
    const int innerH = std::max(0, getHeight() - 2);
    const float t = static_cast<float>(innerW) / static_cast<float>(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setBounds(static_cast<int>(1.0f + static_cast<float>(i) * t), 1, static_cast<int>(t), innerH);
}
