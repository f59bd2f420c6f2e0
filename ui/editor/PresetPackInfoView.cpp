/*
 * Fills and lays out a panel describing one preset directory: its artwork, name, preset count,
 * description and a button that opens the pack's web page. update copies the directory's data into
 * the child components; resized sizes and places them as fractions of the panel's width and
 * height; paint only draws the rounded background. The stored packInfo points into the directory
 * it came from, so it stays valid only as long as that directory does.
 */
#include "ui/editor/PresetPackInfoView.h"

#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "ui/editor/IconPaths.h"
#include "ui/editor/WebPageLauncher.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>

namespace
{
// Draws the link icon once as a 40 by 40 cleared image: a nearly opaque rounded square with the
// web path stroked over it in the accent colour.
juce::Image linkIcon()
{
    juce::Image image { juce::Image::ARGB, 40, 40, true };
    juce::Graphics g { image };
    g.setColour(juce::Colour(Palette::background).withAlpha(0.9f));
    g.fillRoundedRectangle(0.0f, 0.0f, 40.0f, 40.0f, 8.0f);
    g.setColour(juce::Colour(Palette::accent));
    g.strokePath(WebUrlPath().getPath(0.0f, 0.0f, 40.0f, 40.0f),
                 juce::PathStrokeType(2.857143f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    return image;
}
} // namespace

PresetPackInfoView::PresetPackInfoView()
{
    artwork.setImagePlacement(juce::RectanglePlacement::centred);
    nameLabel.setJustificationType(juce::Justification::centred);
    nameLabel.setMinimumHorizontalScale(0.1f);
    countLabel.setJustificationType(juce::Justification::centred);
    countLabel.setColour(juce::Label::textColourId, juce::Colour(Palette::accent));
    // Lines fill the width and start at the top.
    descriptionLabel.setJustificationType(juce::Justification::horizontallyJustified | juce::Justification::top);

    const auto icon = linkIcon();
    linkButton.setLookAndFeel(&buttonLook);
    // The same icon serves all three button states, at opacity 1.0 normally, 0.7 under the mouse
    // and 0.4 while pressed.
    linkButton.setImages(true, true, true, icon, 1.0f, juce::Colour(), icon, 0.7f, juce::Colour(), icon, 0.4f,
                         juce::Colour(), 0.0f);
    // Pack addresses come from outside files: only the validated launcher opens them.
    linkButton.onClick = [this] { WebPageLauncher::open(webUrl.toString(true)); };

    for (auto* c : std::initializer_list<juce::Component*> { &nameLabel, &countLabel, &descriptionLabel, &artwork,
                                                             &linkButton })
        addAndMakeVisible(c);
}

// The look-and-feel member is destroyed before the button, being declared after it, so the
// button's pointer to it is cleared first.
PresetPackInfoView::~PresetPackInfoView() { linkButton.setLookAndFeel(nullptr); }

void PresetPackInfoView::update(PresetDirectory* directory)
{
    // A null directory leaves the panel showing whatever it showed before.
    if (directory == nullptr)
        return;
    packInfo = &directory->packInfo;
    // The manager's list is only read here; null entries do not count.
    const auto count = std::count_if(directory->presets.begin(), directory->presets.end(),
                                     [](const Preset* p) { return p != nullptr; });

    if (directory->packImage.isValid())
    {
        artwork.setImage(directory->packImage);
        artwork.setVisible(true);
    }
    else
        artwork.setVisible(false);

    nameLabel.setText(packInfo->name, juce::dontSendNotification);
    // No presets gives an empty label rather than "0 presets"; twelve non-null entries give "12
    // presets".
    countLabel.setText(count == 0 ? juce::String() : juce::String(static_cast<int>(count)) + " presets",
                       juce::dontSendNotification);
    descriptionLabel.setText(packInfo->description, juce::dontSendNotification);

    // With no address the button is hidden, but webUrl keeps the previous directory's value.
    if (!packInfo->webUrl.isEmpty())
    {
        // Copied, then moved in: JUCE's URL copy assignment hands memcpy a null pointer.
        webUrl = juce::URL(packInfo->webUrl);
        linkButton.setVisible(true);
    }
    else
        linkButton.setVisible(false);
}

void PresetPackInfoView::paint(juce::Graphics& g)
{
    const auto H = static_cast<float>(getHeight());
    g.setColour(juce::Colour(Palette::background));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(getWidth()), H, 0.015f * H);
}

void PresetPackInfoView::resized()
{
    const auto W = static_cast<float>(getWidth());
    const auto H = static_cast<float>(getHeight());
    const float m = 0.05f * W;
    // Hc is the height less one margin and one pixel, cut to whole pixels; Wi is the width less
    // both margins.
    const auto Hc = static_cast<float>(static_cast<int>(H - m - 1.0f));
    const auto Wi = static_cast<float>(static_cast<int>(W - 2.0f * m));
    const auto mi = static_cast<float>(static_cast<int>(m));
    // Example for 300 by 400: m = 15, Wi = 270, Hc = 384, a = 91.8, p = 3.672, q = 20.196, t = 40.
    // The artwork is then 84 pixels square at (18, 18), the link button 15 pixels square at (86,
    // 86) inside the artwork's lower right corner, the name spans the column right of the artwork,
    // the count is its bottom 40 pixels, and the description is 270 by 230 below.
    const float a = 0.34f * Wi;
    const float p = 0.04f * a;
    const float q = 0.22f * a;
    const float t = 0.1f * H;

    nameLabel.setFont(customFontAt(0.9f * t));
    countLabel.setFont(customFontAt(0.6f * t));
    descriptionLabel.setFont(customFontAt(0.6f * t));

    const auto set = [](juce::Component& c, float x, float y, float w, float h) {
        c.setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    };
    set(artwork, mi + p, mi + p, a - 2.0f * p, a - 2.0f * p);
    set(linkButton, mi + a - q, mi + a - q, q - 1.2f * p, q - 1.2f * p);
    set(nameLabel, mi + a, mi, Wi - a, a);
    set(countLabel, mi + a, mi + a - t, Wi - a, t);
    set(descriptionLabel, mi, mi + a, Wi, Hc - a - 0.1f * Hc - 0.06f * Hc);
}
