/*
 * Checks the button, knob and slider looks by the texts they choose and by probing pixels of
 * headless renders, and saves a gallery picture of every look for a person to inspect. A helper
 * renders one toggle under a given look, and the tests count or sample its pixels against the
 * accent colour, white, black or alpha thresholds. The knob tests build containers from the
 * product processor, attach them to its value tree state and render them active and inactive. The
 * gallery keeps each custom look in a tile beside its component and detaches them all before the
 * tiles are destroyed.
 */
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"
#include "ui/framework/containers/SliderContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"
#include "ui/lookandfeel/SliderLookAndFeel.h"

#include <gtest/gtest.h>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// The accent the default looks draw in; isAccent and the pixel probes compare against it.
const juce::Colour accent { 0xff00b8f8 };

// One toggle drawn by look at w x h, headless, over a transparent ground.
juce::Image toggleImage(MetricsHost& host, ButtonLookAndFeel& look, bool on, int w, int h,
                        const juce::String& text = {})
{
    juce::ToggleButton button { text };
    // The look is set before placing and rendering so the image is drawn with it.
    button.setLookAndFeel(&look);
    button.setToggleState(on, juce::dontSendNotification);
    host.place(button, { 0, 0, w, h });
    auto image = render(button);
    // Detaching before returning leaves no component using the look once the button goes out of
    // scope.
    button.setLookAndFeel(nullptr);
    return image;
}

bool isAccent(juce::Colour c) { return near(c, accent); }
// Each channel and alpha must exceed 200 of 255, so only nearly opaque, nearly white pixels count,
// such as the solid parts of text.
bool isWhite(juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200 && c.getAlpha() > 200; }
} // namespace

// An empty text falls back to ON or OFF by toggle state, and a non-empty text is shown in either
// state; maxTextLength 3 cuts "ABCDEFGHI" to "ABC", while 0 and -1 leave it whole.
TEST(ButtonLook, ToggleTexts)
{
    ButtonLookAndFeel look;
    const struct
    {
        juce::String own;
        bool on;
        int maxLength;
        juce::String shown;
    } cases[] = {
        { "", true, -1, "ON" },           { "", false, -1, "OFF" },
        { "Mute", false, -1, "Mute" },    { "Mute", true, -1, "Mute" },
        { "ABCDEFGHI", true, 3, "ABC" },  { "ABCDEFGHI", true, 0, "ABCDEFGHI" },
        { "ABCDEFGHI", true, -1, "ABCDEFGHI" },
    };
    for (const auto& c : cases)
    {
        juce::ToggleButton button { c.own };
        button.setToggleState(c.on, juce::dontSendNotification);
        // One look serves every case, so the length limit is set anew each time.
        look.maxTextLength = c.maxLength;
        EXPECT_EQ(look.toggleText(button), c.shown);
    }
}

TEST(ButtonLook, FacesProbedInRenderedImages)
{
    MetricsHost host;

    ButtonLookAndFeel square;
    square.squareShape = true;
    // At 100 x 40 the square face has accent at x 31 on the top row and x 68 on the bottom row,
    // while x 28 and x 71 on the middle row stay transparent: the face is a square about as wide
    // as the button is tall, centred horizontally.
    const auto squareImage = toggleImage(host, square, true, 100, 40, " ");
    EXPECT_TRUE(isAccent(squareImage.getPixelAt(31, 1)));
    EXPECT_TRUE(isAccent(squareImage.getPixelAt(68, 38)));
    EXPECT_EQ(squareImage.getPixelAt(28, 20).getAlpha(), 0);
    EXPECT_EQ(squareImage.getPixelAt(71, 20).getAlpha(), 0);

    ButtonLookAndFeel inactive;
    inactive.inactive = true;
    const auto inactiveImage = toggleImage(host, inactive, true, 100, 40);
    // Inactive dims the face to alpha 102; the hue is compared after restoring full alpha, so only
    // the alpha differs from the accent.
    EXPECT_EQ(inactiveImage.getPixelAt(2, 2).getAlpha(), 102);
    EXPECT_TRUE(near(inactiveImage.getPixelAt(2, 2).withAlpha(1.0f), accent, 3));

    // The power switch ignores the inactive flag: full accent when on, alpha 102 when off.
    ButtonLookAndFeel power;
    power.powerIcon = power.drawIcon = true;
    power.inactive = true;
    // Empty texts keep labels from adding ink, so the counts below see only the symbol.
    power.onText = power.offText = {};
    const auto powerOn = toggleImage(host, power, true, 60, 60);
    const auto powerOff = toggleImage(host, power, false, 60, 60);
    // A tolerance of 30 with alpha above 240 accepts the solid symbol but rejects the off state
    // drawn at alpha 102.
    const auto opaqueAccent = [](juce::Colour c) { return near(c, accent, 30) && c.getAlpha() > 240; };
    const auto anyInk = [](juce::Colour c) { return c.getAlpha() > 0; };
    EXPECT_GT(countPixels(powerOn, powerOn.getBounds(), opaqueAccent), 20);
    EXPECT_EQ(countPixels(powerOff, powerOff.getBounds(), opaqueAccent), 0);
    EXPECT_GT(countPixels(powerOff, powerOff.getBounds(), anyInk), 20);
    // The symbol sits in the middle 60 % of the face, the corners stay empty.
    EXPECT_EQ(countPixels(powerOn, { 0, 0, 10, 10 }, anyInk), 0);

    // ON text in black on the accent face, OFF text in the accent on an outlined face.
    ButtonLookAndFeel plain;
    const auto on = toggleImage(host, plain, true, 100, 40);
    const auto off = toggleImage(host, plain, false, 100, 40);
    const auto black = [](juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() < 0.2f; };
    EXPECT_GT(countPixels(on, { 30, 5, 40, 30 }, black), 10);
    EXPECT_GT(countPixels(off, { 30, 5, 40, 30 }, isAccent), 10);
    // The 10 x 10 block left of the text must be empty when off, so the outlined face leaves its
    // interior unfilled.
    EXPECT_EQ(countPixels(off, { 10, 15, 10, 10 }, anyInk), 0);
}

TEST(ButtonLook, EveryNamedIconBuildsAPath)
{
    // 21 names: the gallery places one tile per name in 42-pixel steps from x 10, so the last
    // spans 850 to 890, inside the 900-wide board.
    ASSERT_EQ(ButtonLookAndFeel::iconNames().size(), 21);
    for (const auto& name : ButtonLookAndFeel::iconNames())
    {
        juce::Path stroke, fill;
        // Each icon is built at 40 x 40 with scale 1 into separate stroke and fill paths; only the
        // stroke must be non-empty, and it must stay within the box.
        ASSERT_TRUE(ButtonLookAndFeel::buildNamedIcon(name, 40.0f, 40.0f, 1.0f, stroke, fill)) << name;
        EXPECT_FALSE(stroke.isEmpty()) << name;
        EXPECT_TRUE(juce::Rectangle<float>(0, 0, 40, 40).contains(stroke.getBounds())) << name;
    }
    juce::Path stroke, fill;
    // A name outside the set makes the builder return false.
    EXPECT_FALSE(ButtonLookAndFeel::buildNamedIcon("Sin", 40.0f, 40.0f, 1.0f, stroke, fill));
}

// Gives each knob test its own product processor and host.
class KnobLook : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;
};

TEST_F(KnobLook, RingAndValueText)
{
    KnobContainer knee { productParameter(*processor, Index::knee), "Knee", {} };
    host.place(knee, { 0, 0, 76, 119 });
    knee.attach(processor->valueTreeState);
    const auto image = render(knee);
    const auto slider = knee.slider->getBounds();
    const auto centre = slider.getCentre();
    // The ring: accent pixels near its radius; the value text: white pixels in the middle.
    EXPECT_GT(countPixels(image, slider, isAccent), 50);
    // The value text is sought in a 38 x 16 band centred on the slider's vertical centre; starting
    // at x 19 in a 76-wide container, it is also centred horizontally (19 + 38 + 19 = 76).
    EXPECT_GT(countPixels(image, juce::Rectangle<int>(19, centre.y - 8, 38, 16), isWhite), 10);
    // A 4 x 4 patch at the centre must hold no accent, so the ring leaves the knob's middle
    // unfilled.
    EXPECT_EQ(countPixels(image, juce::Rectangle<int>(centre.x - 2, centre.y - 2, 4, 4), isAccent), 0);

    knee.setInactive(true);
    const auto dimmed = render(knee);
    // Inactive, no full accent remains in the slider and more than 20 pixels sit at exactly alpha
    // 102, the same dimming as the inactive button.
    EXPECT_EQ(countPixels(dimmed, slider, isAccent), 0);
    EXPECT_GT(countPixels(dimmed, slider, [](juce::Colour c) { return c.getAlpha() == 102; }), 20);
}

// Text sources in rising priority: with none set the text is empty, a parameter gives its own text
// for 2.6, choice labels give "c" (index 2, so 2.6 is not rounded up to 3), and an override beats
// them all.
TEST(SliderLook, ValueTextSources)
{
    HostClassParameters records;
    SliderLookAndFeel look;
    juce::Slider slider;
    slider.setRange(0.0, 3.0);
    slider.setValue(2.6);
    EXPECT_EQ(look.getValueText(slider), "");
    look.parameter = records.get("Shape");
    EXPECT_EQ(look.getValueText(slider), records.get("Shape")->getText(2.6f));
    look.choiceLabels = { "a", "b", "c", "d" };
    EXPECT_EQ(look.getValueText(slider), "c");
    look.labelOverride = "X";
    EXPECT_EQ(look.getValueText(slider), "X");
}

// The pictures of every look and control, for a person to look at.
TEST_F(KnobLook, Gallery)
{
    MetricsHost board;
    board.setSize(900, 560);

    // Each look is detached in the closing loop before the tiles are destroyed, which matters
    // because the look member is destroyed before the component.
    struct Tile
    {
        std::unique_ptr<juce::Component> component;
        std::unique_ptr<ButtonLookAndFeel> look;
    };
    std::vector<Tile> tiles;
    auto addToggle = [&](juce::Rectangle<int> bounds, const juce::String& text, bool on,
                         std::function<void(ButtonLookAndFeel&)> setup)
    {
        Tile t { std::make_unique<juce::ToggleButton>(text), std::make_unique<ButtonLookAndFeel>() };
        setup(*t.look);
        auto& b = static_cast<juce::ToggleButton&>(*t.component);
        b.setLookAndFeel(t.look.get());
        b.setToggleState(on, juce::dontSendNotification);
        board.place(b, bounds);
        tiles.push_back(std::move(t));
    };

    // First row: default on and off, square, inactive, power on and off, and the record icon.
    addToggle({ 10, 10, 100, 40 }, {}, true, [](auto&) {});
    addToggle({ 120, 10, 100, 40 }, {}, false, [](auto&) {});
    addToggle({ 230, 10, 100, 40 }, {}, true, [](auto& l) { l.squareShape = true; });
    addToggle({ 340, 10, 100, 40 }, {}, true, [](auto& l) { l.inactive = true; });
    addToggle({ 450, 10, 40, 40 }, {}, true, [](auto& l) { l.powerIcon = l.drawIcon = true; });
    addToggle({ 500, 10, 40, 40 }, {}, false, [](auto& l) { l.powerIcon = l.drawIcon = true; });
    addToggle({ 550, 10, 40, 40 }, {}, true, [](auto& l) { l.recordIcon = l.drawIcon = true; });
    // The two custom-coloured tiles share one setup: four explicit colours, no outline when off, a
    // gradient when off and a font sized from the button height.
    addToggle({ 600, 10, 140, 40 }, "BANDS", true,
              [](auto& l)
              {
                  l.useCustomColours = true;
                  l.customColours = { juce::Colour(0xff1d1d1d), juce::Colours::white, juce::Colour(0xffeee2df),
                                      juce::Colour(0xff00b8f8) };
                  l.outlineWhenOff = false;
                  l.gradientWhenOff = l.fontFromButtonHeight = true;
              });
    addToggle({ 750, 10, 140, 40 }, "PRESETS", false,
              [](auto& l)
              {
                  l.useCustomColours = true;
                  l.customColours = { juce::Colour(0xff1d1d1d), juce::Colours::white, juce::Colour(0xffeee2df),
                                      juce::Colour(0xff00b8f8) };
                  l.outlineWhenOff = false;
                  l.gradientWhenOff = l.fontFromButtonHeight = true;
              });
    int x = 10;
    for (const auto& name : ButtonLookAndFeel::iconNames())
    {
        // With x starting at 10 and stepping by 42, x % 80 == 10 holds only for the first of the
        // 21 tiles, so only that icon is drawn on.
        addToggle({ x, 60, 40, 40 }, name, x % 80 == 10, [](auto& l) { l.drawIcon = true; });
        x += 42;
    }

    // The push button is kept as a tile too, so its look is detached with the rest.
    Tile pushButton { std::make_unique<juce::TextButton>("SAVE"), std::make_unique<ButtonLookAndFeel>() };
    pushButton.component->setLookAndFeel(pushButton.look.get());
    board.place(*pushButton.component, { 10, 110, 100, 30 });
    tiles.push_back(std::move(pushButton));

    // Containers of the product as the editor builds them.
    SliderContainer input { productParameter(*processor, Index::inputGain), "Input", {} };
    SliderContainer dry { productParameter(*processor, Index::dryGain), "Dry", {} };
    KnobContainer attack { productParameter(*processor, Index::bandBase(0) + Index::attackOffset), "Attack", {} };
    KnobContainer knee { productParameter(*processor, Index::knee), "Knee", {} };
    KnobContainer ratio { productParameter(*processor, Index::bandBase(0) + Index::aboveRatioOffset), "Above ratio", {} };
    OnOffContainer softClip { productParameter(*processor, Index::limiterOnOff), "Soft clip", {} };
    OnOffContainer mute { productParameter(*processor, Index::bandBase(0) + Index::muteOffset), "", { "M" } };
    OnOffContainer state { productParameter(*processor, Index::bandBase(0) + Index::compressorStateOffset), "", {} };
    RadioContainer lookAhead { productParameter(*processor, Index::lookAhead), "Look ahead", { "0ms", "2ms", "5ms" } };
    RadioContainer mode { productParameter(*processor, Index::sidechainMode), "Mode", {} };
    RadioContainer bands { productParameter(*processor, Index::bandSelector), "", {} };
    mode.horizontal = bands.horizontal = true;
    mute.look.squareShape = true;
    // Each of the first three band buttons gets its own accent through the look that addButtonLook
    // returns.
    const juce::uint32 bandColours[] = { 0xffff6759, 0xffffa600, 0xffffcc00 };
    for (std::size_t i = 0; i < 3; ++i)
        bands.addButtonLook(i).accentColour = juce::Colour(bandColours[i]);

    // all and bounds are matched by index, so both lists must keep the same order and length
    // (eleven each).
    std::vector<UIContainer*> all { &input, &dry, &attack, &knee, &ratio, &softClip, &mute, &state, &lookAhead, &mode, &bands };
    const juce::Rectangle<int> bounds[] = { { 10, 160, 76, 238 }, { 90, 160, 76, 238 }, { 180, 160, 76, 119 },
                                            { 260, 160, 76, 119 }, { 340, 160, 76, 119 }, { 430, 160, 110, 73 },
                                            { 560, 160, 50, 73 },  { 630, 175, 40, 40 },  { 430, 240, 110, 150 },
                                            { 560, 240, 320, 70 }, { 560, 320, 320, 70 } };
    // Each container is placed, attached and refreshed before the styling below, so the styles
    // apply to controls already showing their values.
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        board.place(*all[i], bounds[i]);
        all[i]->attach(processor->valueTreeState);
        all[i]->refresh();
    }
    state.makeSectionSwitch();
    ratio.setColour(juce::Colour(0xffff6759));
    knee.setInactive(true);
    dry.setInactive(true);
    // The input slider is moved directly rather than through a parameter write and refresh.
    input.slider->setValue(-6.0);

    // A live attack value above the knob's position.
    const auto attackIndex = static_cast<std::size_t>(Index::bandBase(0) + Index::attackOffset);
    // The live value and its flag are written before the refresh that reads them, so the knob
    // shows the value the kernel reports.
    processor->kernel->uiValues[attackIndex][0] = 0.8f;
    *processor->kernel->uiFlags[attackIndex] = 1;
    attack.refresh();

    // The waveform knobs of the in-house set.
    HostClassParameters records;
    std::vector<std::unique_ptr<WaveformKnobContainer>> icons;
    int ix = 180;
    // Shape and warmth run 0 to 100, the other kinds 0 to 1, and each knob is set to 40 % of its
    // maximum (40 or 0.4).
    for (const char* kind : { "doublefilter", "shape", "warmth", "waveform", "waveform|sin|sqr|duty" })
    {
        icons.push_back(std::make_unique<WaveformKnobContainer>(records.get("Level"), kind, kind));
        const bool percent = std::string(kind) == "shape" || std::string(kind) == "warmth";
        icons.back()->slider->setRange(0.0, percent ? 100.0 : 1.0);
        icons.back()->slider->setValue(icons.back()->slider->getMaximum() * 0.4);
        board.place(*icons.back(), { ix, 400, 76, 119 });
        ix += 80;
    }

    const auto image = onBackground(render(board));
    const auto file = savePicture(image, "looks-gallery");
    // Only the saved file's existence is checked; the picture itself is for a person to inspect.
    EXPECT_TRUE(file.existsAsFile());
    // Each custom look is detached here, before the tiles go out of scope and destroy the looks.
    for (auto& t : tiles)
        t.component->setLookAndFeel(nullptr);
}
