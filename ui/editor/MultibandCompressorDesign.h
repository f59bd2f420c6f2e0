#pragma once

#include "ui/framework/DesignRecords.h"
#include "ui/framework/PageLayout.h"

#include <memory>

// The product's interface as data: its controls, the five sections on the one page
// "BANDS", the band colours, the rules that grey controls and the band selector's rule.
class MultibandCompressorDesign : public PluginDesign
{
public:
    static constexpr int designWidth = 1120;
    static constexpr int designHeight = 500;
    static constexpr float minimumScale = 0.7f;
    static constexpr float maximumScale = 1.5f;

    MultibandCompressorDesign();
    ~MultibandCompressorDesign() override;

    std::vector<Page*> getPages() override;
    std::map<int, ControlDescription> createControlDescriptions() override;
    juce::XmlElement* getLogoDrawable() const override { return logoSvg.get(); }
    std::vector<juce::String> getPresetCategories() const override;

    // The BAND section takes the colour of band 0 .. 2 (title and containers too).
    void setBandSectionColour(int band);

    const std::vector<juce::Colour> bandColours { juce::Colour(0xffff6759), juce::Colour(0xffffa600),
                                                  juce::Colour(0xffffcc00) };
    std::unique_ptr<juce::XmlElement> logoSvg;
    // Declared before the page, which refers to them; the page goes first.
    std::unique_ptr<Section> sidechainSection, compressorSection, generalSection, bandSection, masterSection;
    std::unique_ptr<Page> bandsPage;
    EnableRule* bandEnableRules[3] {};
    EnableRule* sidechainEnableRule = nullptr;
    VisibilityRule* bandVisibilityRule = nullptr;
};
