/*
 * Turns category tags into toggle buttons and keeps the switched-on tags, lower case, in
 * selectedCategories, reporting the whole list to the delegate after each click. layoutRows works
 * out placements for a width and stores them in rows; resized only turns those stored placements
 * into bounds scaled to the current height, so layoutRows has to run first. setSelectedCategories
 * sets the states without notification, so only a user's click reaches the delegate.
 */
#include "ui/editor/CategoriesSelector.h"

#include "engine/text/TextCase.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>

CategoriesSelector::~CategoriesSelector()
{
    for (auto& b : buttons)
        b->setLookAndFeel(nullptr);
}

void CategoriesSelector::setCategories(std::vector<juce::String> tags)
{
    for (const auto& tag : tags)
    {
        auto button = std::make_unique<LeftClickButton<juce::ToggleButton>>(TextCase::upper(tag));
        button->setClickingTogglesState(true);
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(Palette::background).brighter(0.04f));
        button->setColour(juce::TextButton::buttonOnColourId, juce::Colour(Palette::accent));
        button->setColour(juce::TextButton::textColourOffId, juce::Colour(0x00000000));
        button->setLookAndFeel(&buttonLook);
        // The pointer stays valid after the unique_ptr moves into buttons, and the lambda reads
        // the button's new state through it.
        auto* raw = button.get();
        button->onClick = [this, tag, raw] { categoryToggled(tag, *raw); };
        addAndMakeVisible(*button);
        buttons.push_back(std::move(button));
    }
}

void CategoriesSelector::setSelectedCategories(std::vector<juce::String> categories)
{
    for (auto& b : buttons)
    {
        // The button text is the upper-cased tag, so it is lowered again to compare with the
        // stored form: "BASS" is on when the list holds "bass".
        const auto lower = TextCase::lower(b->getButtonText());
        const bool on = std::find(categories.begin(), categories.end(), lower) != categories.end();
        b->setToggleState(on, juce::dontSendNotification);
    }
    selectedCategories = std::move(categories);
}

void CategoriesSelector::categoryToggled(const juce::String& tag, juce::ToggleButton& button)
{
    const auto lower = TextCase::lower(tag);
    // Clicking has already flipped the state: switching on appends the tag, and switching off
    // removes every copy of it.
    if (button.getToggleState())
        selectedCategories.push_back(lower);
    else
        selectedCategories.erase(std::remove(selectedCategories.begin(), selectedCategories.end(), lower),
                                 selectedCategories.end());
    if (delegate != nullptr)
        delegate->categoriesChanged(selectedCategories);
}

int CategoriesSelector::layoutRows(float width)
{
    // With no buttons the previous rows are left as they are.
    if (buttons.empty())
        return 0;
    rows.assign(1, {});

    // A button's weight is its number of characters plus one.
    const auto weightOf = [](const juce::ToggleButton& b) {
        return static_cast<float>(b.getButtonText().length() + 1);
    };
    if (singleRow)
    {
        float total = 0.0f;
        for (const auto& b : buttons)
            total += weightOf(*b);
        float x = 0.0f;
        for (const auto& b : buttons)
        {
            // Widths are shares of the weights: "BASS", "LEAD" and "FX" weigh 5, 5 and 3, so at
            // width 260 they get 100, 100 and 60.
            const float w = weightOf(*b) / total * width;
            rows[0].push_back({ b.get(), x, 0.0f, w });
            x += w;
        }
        return 1;
    }

    // 8.5 characters make a third of the width; each full row is centred.
    const auto centre = [](std::vector<ButtonPlacement>& row, float used, float available) {
        float x = (available - used) * 0.5f;
        for (auto& p : row)
        {
            p.x = x;
            x += p.width;
        }
    };
    float x = 0.0f;
    int row = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        // At width 300 a seven-letter tag weighs 8 and gets 8 / 8.5 * 100, about 94; a button that
        // would reach the right edge starts a new row.
        const float w = weightOf(*buttons[i]) / 8.5f * width / 3.0f;
        if (x + w >= width)
        {
            centre(rows.back(), x, width);
            ++row;
            x = 0.0f;
            rows.emplace_back();
        }
        rows.back().push_back({ buttons[i].get(), x, static_cast<float>(row), w });
        if (i + 1 == buttons.size())
            centre(rows.back(), x + w, width);
        x += w;
    }
    return static_cast<int>(rows.size());
}

void CategoriesSelector::resized()
{
    if (rows.empty())
        return;
    const auto n = static_cast<float>(rows.size());
    const auto H = static_cast<float>(getHeight());
    for (const auto& row : rows)
        for (const auto& p : row)
            p.button->setBounds(static_cast<int>(p.x), static_cast<int>(p.row / n * H), static_cast<int>(p.width),
                                static_cast<int>(1.0f / n * H));
}
