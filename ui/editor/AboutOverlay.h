#pragma once

#include "ui/editor/Overlay.h"
#include "ui/framework/LeftClickButton.h"

#include <memory>

// The about box: product logo, name, version and a link to the maker's web site over a
// dimmed panel. The link opens through WebPageLauncher, not the hyperlink's own opening.
class AboutOverlay : public Overlay
{
public:
    static constexpr const char* versionCaption = "Version ";

    // logoDrawable may be null: the about image is shown instead.
    AboutOverlay(const juce::XmlElement* logoDrawable, const juce::Image& aboutImage);
    ~AboutOverlay() override;

    void resized() override;

    class LauncherLink : public LeftClickButton<juce::HyperlinkButton>
    {
    public:
        using LeftClickButton::LeftClickButton;
        void clicked() override;
    };

    juce::Component content;
    std::unique_ptr<juce::Drawable> svgLogo;
    LeftClickButton<juce::DrawableButton> logoButton { juce::String(), juce::DrawableButton::ImageStretched };
    juce::ImageComponent logoImage;
    juce::Label productNameLabel;
    juce::Label versionLabel;
    LauncherLink webSiteLink;

private:
    juce::Component& logoChild();
};
