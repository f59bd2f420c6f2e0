#pragma once

#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Hears the whole selection after every toggle; message thread.
class CategoriesSelectorDelegate
{
public:
    virtual ~CategoriesSelectorDelegate() = default;
    virtual void categoriesChanged(std::vector<juce::String> categories) = 0;
};

// One toggle button per preset category tag (shown upper case), laid out in rows whose
// number depends on the width. The selection holds the tags lower case, the form preset
// files store them in, in the order they were switched on.
class CategoriesSelector : public juce::Component
{
public:
    struct ButtonPlacement
    {
        juce::ToggleButton* button = nullptr;
        float x = 0.0f;    // offset from the left edge
        float row = 0.0f;  // row index
        float width = 0.0f;
    };

    CategoriesSelector() = default;
    ~CategoriesSelector() override;

    // One button per tag, in order; called once after construction.
    void setCategories(std::vector<juce::String> tags);
    // Button states follow the list (exact lower-case match), silently; the selection
    // becomes the list as given.
    void setSelectedCategories(std::vector<juce::String> categories);
    // Computes the rows for width; the owner calls it before giving the selector bounds.
    int layoutRows(float width);

    void resized() override;

    CategoriesSelectorDelegate* delegate = nullptr;
    std::vector<juce::String> selectedCategories;
    bool singleRow = false;
    PresetButtonLookAndFeel buttonLook;
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    std::vector<std::vector<ButtonPlacement>> rows;

private:
    void categoryToggled(const juce::String& tag, juce::ToggleButton& button);
};
