/*
 * Tests for the editor's surrounding pieces: icon path geometry, overlays that hide on outside
 * presses, the preset button looks, the web address filter, the built-in vector artwork, the about
 * overlay's layout and the page selector's tabs. Each test places components in a MetricsHost,
 * lays them out or renders them, then checks bounds, pixel colours or recorded calls. Browser
 * launches are caught by a RecordingLauncher, which has to exist before open or a link click
 * happens.
 */
#include "tests/ui/UiTestHarness.h"

#include "ui/editor/AboutOverlay.h"
#include "ui/editor/Artwork.h"
#include "ui/editor/IconPaths.h"
#include "ui/editor/Overlay.h"
#include "ui/editor/PageSelector.h"
#include "ui/editor/WebPageLauncher.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{
// Colour that the version text and the web link are expected to show; pixel checks compare against
// it with a tolerance.
const juce::Colour accent { 0xff00b8f8 };

// All four channels must exceed 200 of 255, so antialiased edges and the dark background never
// count as white.
bool isWhite(juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200 && c.getAlpha() > 200; }

// Records the addresses handed to the system browser instead of starting it.
struct RecordingLauncher
{
    // Addresses kept in the order open handed them over; the launcher test compares the whole
    // list.
    std::vector<juce::String> opened;
    // The opener stands in for the launch while this member lives; returning true lets open report
    // success, so its result matches isAcceptable.
    WebPageLauncher::ScopedOpener scope { [this](const juce::String& a) {
        opened.push_back(a);
        return true;
    } };
};

// Bounds of the icon drawn from the origin in a w by h box, the value each case compares.
juce::Rectangle<float> boundsOf(const IconPath& icon, float w, float h) { return icon.getPath(0, 0, w, h).getBounds(); }
} // namespace

TEST(IconPaths, BoundsInTheirBoxes)
{
    const UndoPath undo;
    // Redo is undo's 100-unit path mirrored across width 100: x maps to 100 - x, so undo's span of
    // 30..70 maps onto itself and the bounds match.
    const auto redo = UndoPath::mirroredForRedo(undo.getPath(0, 0, 100, 100), 100.0f).getBounds();
    const struct
    {
        const char* name;
        juce::Rectangle<float> bounds;
        juce::Rectangle<float> expected;
        float tolerance;
    } cases[] = {
        { "dice", boundsOf(DicePath(), 100, 100), { 18, 18, 64, 64 }, 0.01f },
        // Arcs are flattened into segments, so the round side may fall a little short.
        { "undo", boundsOf(undo, 100, 100), { 30, 24, 40, 46 }, 0.5f },
        { "redo", redo, { 30, 24, 40, 46 }, 0.5f },
        { "pack", boundsOf(PresetPackPath(), 100, 100), { 18, 25, 64, 50 }, 0.01f },
        { "web link", boundsOf(WebUrlPath(), 40, 40), { 6, 6, 28, 28 }, 0.01f },
    };
    // Each edge is checked on its own, so a failure shows which side is off.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.bounds.getX(), c.expected.getX(), c.tolerance);
        EXPECT_NEAR(c.bounds.getY(), c.expected.getY(), c.tolerance);
        EXPECT_NEAR(c.bounds.getRight(), c.expected.getRight(), c.tolerance);
        EXPECT_NEAR(c.bounds.getBottom(), c.expected.getBottom(), c.tolerance);
    }

    // The arrow tips: undo's at (30, 30), redo's mirrored at (70, 30).
    const auto undoPath = undo.getPath(0, 0, 100, 100);
    const auto redoPath = UndoPath::mirroredForRedo(undoPath, 100.0f);
    // The first element is the subpath start, the arrow tip; the mirror sends x = 30 to 100 - 30 =
    // 70 and keeps y.
    juce::Path::Iterator it { undoPath };
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.elementType, juce::Path::Iterator::startNewSubPath);
    EXPECT_FLOAT_EQ(it.x1, 30.0f);
    EXPECT_FLOAT_EQ(it.y1, 30.0f);
    juce::Path::Iterator mirrored { redoPath };
    ASSERT_TRUE(mirrored.next());
    EXPECT_FLOAT_EQ(mirrored.x1, 70.0f);
    EXPECT_FLOAT_EQ(mirrored.y1, 30.0f);

    // The star uses the height for both axes: centred at (25, 25) in a 100 x 50 box.
    const auto star = boundsOf(StarPath(), 100, 50);
    // The top edge must be 7.5, which is 17.5 above the centre; a right edge below 50 shows that
    // the width of 100 was not used.
    EXPECT_NEAR(star.getCentreX(), 25.0f, 0.8f);
    EXPECT_FLOAT_EQ(star.getY(), 25.0f - 17.5f);
    EXPECT_LT(star.getRight(), 50.0f);
}

TEST(IconPaths, EmptyBoxGivesPointsAtTheOrigin)
{
    const UndoPath undo;
    const DicePath dice;
    const WebUrlPath web;
    const PresetPackPath pack;
    const StarPath star;
    // Each icon is called through the base pointer; a 0 by 0 box collapses every point, so each
    // path's bounds are empty.
    for (const IconPath* icon : std::initializer_list<const IconPath*> { &undo, &dice, &web, &pack, &star })
        EXPECT_TRUE(icon->getPath(0, 0, 0, 0).getBounds().isEmpty());
}

TEST(Overlay, PressesOutsideThePanelHideIt)
{
    MetricsHost host;
    const struct
    {
        juce::Point<float> at;
        bool staysVisible;
    } cases[] = {
        { { 109, 59 }, true }, { { 10, 10 }, true },  { { 110, 30 }, false },
        { { 50, 60 }, false }, { { 9, 30 }, false },  { { 200, 200 }, false },
    };
    // The panel covers x 10..109 and y 10..59: (109, 59) is its last pixel, (110, 30) and (9, 30)
    // lie just right and left of it, and (50, 60) just below.
    for (const auto& c : cases)
    {
        // A fresh overlay for each case, since a press outside hides it and would spoil the next
        // case.
        Overlay overlay { 0.5f };
        host.place(overlay, { 0, 0, 300, 300 });
        // Set after place, so it overrides whatever bounds the layout gave the panel.
        overlay.panelBounds = { 10, 10, 100, 50 };
        overlay.mouseDown(mouseEvent(overlay, c.at, leftButton()));
        EXPECT_EQ(overlay.isVisible(), c.staysVisible) << c.at.toString();
    }

    // The base layout makes the panel the whole overlay: no press on it hides it.
    Overlay whole { 0.85f };
    host.place(whole, { 0, 0, 300, 200 });
    // (299, 199) is the far corner pixel of the 300 by 200 overlay, still on the panel.
    whole.mouseDown(mouseEvent(whole, { 299, 199 }, leftButton()));
    EXPECT_TRUE(whole.isVisible());
}

TEST(Overlay, PanelPaintedAtItsOpacity)
{
    MetricsHost host;
    Overlay overlay { 0.85f };
    host.place(overlay, { 0, 0, 200, 100 });
    overlay.panelBounds = { 20, 20, 100, 50 };
    const auto image = render(overlay);
    const auto inside = image.getPixelAt(70, 45);
    // Opacity 0.85 times 255 is 216.75, stored as 217; the colour is then compared with the alpha
    // forced to full.
    EXPECT_EQ(inside.getAlpha(), 217);
    EXPECT_TRUE(near(inside.withAlpha(1.0f), juce::Colour(0xff1d1d1d), 2));
    // Outside the panel the image stays transparent: only the panel is painted.
    EXPECT_EQ(image.getPixelAt(150, 80).getAlpha(), 0);
}

TEST(PresetButtonLook, FacesOutlinesAndFonts)
{
    MetricsHost host;
    PresetButtonLookAndFeel look;
    const juce::Colour face { 0xff303030 }, faceOn { 0xff00b8f8 }, outline { 0xffff0000 };

    const struct
    {
        const char* name;
        bool enabled;
        juce::Colour outlineSeen;
    } textButtons[] = {
        { "enabled", true, outline },
        { "disabled", false, outline.darker(0.4f) },
    };
    for (const auto& c : textButtons)
    {
        SCOPED_TRACE(c.name);
        juce::TextButton button;
        button.setLookAndFeel(&look);
        button.setColour(juce::TextButton::buttonColourId, face);
        // The outline takes its colour from textColourOnId; pixel (40, 0) on the top edge shows
        // it, the centre (40, 20) shows the face.
        button.setColour(juce::TextButton::textColourOnId, outline);
        button.setEnabled(c.enabled);
        host.place(button, { 0, 0, 80, 40 });
        const auto image = render(button);
        EXPECT_TRUE(near(image.getPixelAt(40, 20), face, 2)) << image.getPixelAt(40, 20).toDisplayString(true);
        EXPECT_TRUE(near(image.getPixelAt(40, 0), c.outlineSeen, 12)) << image.getPixelAt(40, 0).toDisplayString(true);
        // Detached before the button leaves scope, so no component still points at look.
        button.setLookAndFeel(nullptr);
    }

    const struct
    {
        const char* name;
        bool on;
        juce::Colour outlineColour;
        int height;
        bool outlineSeen;
        bool faceSeen;
    } toggles[] = {
        { "off with outline", false, outline, 30, true, true },
        { "on, transparent outline", true, juce::Colour(), 30, false, true },
        { "three pixels high", true, juce::Colour(), 3, false, true },
        { "two pixels high", true, juce::Colour(), 2, false, false },
    };
    for (const auto& c : toggles)
    {
        SCOPED_TRACE(c.name);
        juce::ToggleButton button;
        button.setLookAndFeel(&look);
        button.setColour(juce::TextButton::buttonColourId, face);
        button.setColour(juce::TextButton::buttonOnColourId, faceOn);
        button.setColour(juce::TextButton::textColourOffId, c.outlineColour);
        button.setToggleState(c.on, juce::dontSendNotification);
        host.place(button, { 0, 0, 100, c.height });
        const auto image = render(button);
        const auto faceColour = c.on ? faceOn : face;
        // Any matching pixel in the whole image counts; the face tolerance is 30 and the outline
        // tolerance 60.
        EXPECT_EQ(countPixels(image, image.getBounds(), [&](juce::Colour p) { return near(p, faceColour, 30); }) > 0,
                  c.faceSeen);
        EXPECT_EQ(countPixels(image, image.getBounds(), [&](juce::Colour p) { return near(p, outline, 60); }) > 0,
                  c.outlineSeen);
        button.setLookAndFeel(nullptr);
    }

    // Text-button and label fonts follow only their own heights, never the editor's size.
    juce::TextButton text;
    juce::Label label;
    label.setSize(100, 20);
    // Baseline heights outside any editor: 28 for a 40-pixel button and 16 for a 20-pixel label.
    const auto before = std::make_pair(look.getTextButtonFont(text, 40).getHeight(), look.getLabelFont(label).getHeight());
    EXPECT_NEAR(before.first, 28.0f, 0.01f);
    EXPECT_NEAR(before.second, 16.0f, 0.01f);
    MetricsHost big { designMetrics(750.0f) };
    big.addAndMakeVisible(text);
    big.addAndMakeVisible(label);
    // With the large host's metrics in scope and both parts inside it, the heights must equal the
    // baseline exactly.
    const ScopedEditorMetrics scope { big };
    EXPECT_EQ(look.getTextButtonFont(text, 40).getHeight(), before.first);
    EXPECT_EQ(look.getLabelFont(label).getHeight(), before.second);
}

TEST(PresetButtonLook, AppNameButtonShowsNameOverVersion)
{
    EXPECT_STREQ(AppNameButtonLookAndFeel::productName, "Vantor Multiband Compressor");
    EXPECT_EQ(juce::String("v") + AppNameButtonLookAndFeel::version, "v1.1.0");

    MetricsHost host;
    AppNameButtonLookAndFeel look;
    // Two heights, each with a width of ten times the height, show that the layout scales with the
    // button.
    for (const int h : { 38, 60 })
    {
        juce::TextButton button;
        button.setLookAndFeel(&look);
        // Transparent face and text colours, so only the look's own name and version drawing
        // shows.
        button.setColour(juce::TextButton::buttonColourId, juce::Colour(0x00000000));
        button.setColour(juce::TextButton::textColourOnId, juce::Colour(0x00000000));
        host.place(button, { 0, 0, 10 * h, h });
        const auto image = onBackground(render(button));
        savePicture(image, "app-name-button-" + juce::String(h));
        // The name in white at the top, the version in the accent colour in the lower half.
        const auto top = image.getBounds().removeFromTop(h / 2);
        const auto bottom = image.getBounds().removeFromBottom(h / 2);
        auto isAccent = [](juce::Colour c) { return near(c, accent, 40); };
        EXPECT_GT(countPixels(image, top, isWhite), 0);
        EXPECT_GT(countPixels(image, bottom, isAccent), 0);
        // The top half minus its lowest tenth (16 rows at h = 38) holds no accent pixels, so the
        // version stays below the name.
        EXPECT_EQ(countPixels(image, top.withTrimmedBottom(h / 10), isAccent), 0);
        // No accent right of x = 3h (114 at h = 38): the version sits at the left.
        EXPECT_EQ(countPixels(image, image.getBounds().withLeft(h * 3), isAccent), 0);
        button.setLookAndFeel(nullptr);
    }
}

TEST(WebPageLauncher, OpensOnlyWellFormedWebAddresses)
{
    const struct
    {
        const char* address;
        bool accepted;
    } cases[] = {
        { "https://www.vantor-audio.com/", true },
        { "http://127.0.0.1:8080/help?page=2#top", true },
        { "https://example.org", true },
        { "", false },
        { "www.vantor-audio.com", false },
        { "ftp://example.org/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "https:///path", false },
        { "https://exa mple.org/", false },
        { "https://example.org/a b", false },
        { "https://example.org/\"quoted\"", false },
        { "https://example.org/'x'", false },
        { "https://example.org/\n--new-window", false },
        { "https://example.org/\t", false },
        { "https://example.org/;rm -rf", false },
        { "https://example.org/$(id)", false },
        { "https://-example.org/", false },
        { "https://user@example.org/", false },
        { "https://example.org:/", false },
        { "https://example.org:80a/", false },
        { " https://example.org/", false },
    };
    RecordingLauncher launcher;
    std::vector<juce::String> expected;
    for (const auto& c : cases)
    {
        EXPECT_EQ(WebPageLauncher::isAcceptable(c.address), c.accepted) << c.address;
        // open gives the same verdict, and only accepted addresses reach the recorder, in order.
        EXPECT_EQ(WebPageLauncher::open(c.address), c.accepted) << c.address;
        if (c.accepted)
            expected.push_back(c.address);
    }
    EXPECT_EQ(launcher.opened, expected);
}

TEST(Artwork, SquareVectorDocumentsWithPlainFills)
{
    MetricsHost host;
    const struct
    {
        const char* name;
        std::unique_ptr<juce::XmlElement> svg;
    } cases[] = {
        { "product-logo", Artwork::productLogoSvg() },
        { "maker-logo", Artwork::makerLogoSvg() },
        { "help-icon", Artwork::helpIconSvg() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.svg, nullptr);
        EXPECT_TRUE(c.svg->hasTagName("svg"));
        // The viewBox split on spaces must give four values whose width equals its height: a
        // square document.
        const auto box = juce::StringArray::fromTokens(c.svg->getStringAttribute("viewBox"), " ", "");
        ASSERT_EQ(box.size(), 4);
        EXPECT_EQ(box[2], box[3]);
        // Only top-level children are checked; each must be a rect, path or polygon filled with a
        // plain "#" colour.
        for (auto* shape : c.svg->getChildIterator())
        {
            EXPECT_TRUE(shape->hasTagName("rect") || shape->hasTagName("path") || shape->hasTagName("polygon"))
                << shape->getTagName();
            EXPECT_TRUE(shape->getStringAttribute("fill").startsWith("#")) << shape->getTagName();
        }

        auto drawable = Artwork::drawableOf(c.svg.get());
        ASSERT_NE(drawable, nullptr);
        // A cleared 128 by 128 image; the inner scope ends the Graphics before the image is read.
        juce::Image image { juce::Image::ARGB, 128, 128, true };
        {
            juce::Graphics g { image };
            drawable->drawWithin(g, { 0, 0, 128, 128 }, juce::RectanglePlacement::centred, 1.0f);
        }
        savePicture(onBackground(image), juce::String("artwork-") + c.name);
        // More than an eighth of the pixels (2048) must be drawn, so the artwork is not blank.
        EXPECT_GT(countPixels(image, image.getBounds(), [](juce::Colour p) { return p.getAlpha() > 0; }), 128 * 128 / 8);
    }
}

TEST(AboutOverlay, LayoutFollowsItsHeight)
{
    MetricsHost host;
    auto logo = Artwork::productLogoSvg();
    AboutOverlay about { logo.get(), {} };
    host.place(about, { 0, 0, 1120, 360 });

    // At 1120 by 360 the panel fills the overlay, the content takes the top half (180) and the
    // link lies 40 high at y = 328.
    EXPECT_EQ(about.panelBounds, juce::Rectangle<int>(0, 0, 1120, 360));
    EXPECT_EQ(about.webSiteLink.getBounds(), juce::Rectangle<int>(0, 328, 1120, 40));
    EXPECT_EQ(about.content.getBounds(), juce::Rectangle<int>(0, 0, 1120, 180));
    EXPECT_EQ(about.logoButton.getBounds(), juce::Rectangle<int>(527, 0, 64, 64));
    EXPECT_EQ(about.productNameLabel.getBounds(), juce::Rectangle<int>(0, 64, 1120, 45));
    EXPECT_EQ(about.versionLabel.getBounds(), juce::Rectangle<int>(0, 101, 1120, 22));
    // Font heights measured at overlay height 360.
    EXPECT_NEAR(about.productNameLabel.getFont().getHeight(), 35.64f, 0.01f);
    EXPECT_NEAR(about.versionLabel.getFont().getHeight(), 25.92f, 0.01f);
    EXPECT_EQ(about.productNameLabel.getText(), "Vantor Multiband Compressor");
    EXPECT_TRUE(about.versionLabel.getText().endsWith("1.1.0"));
    EXPECT_EQ(about.logoButton.getParentComponent(), &about.content);
    // With a logo drawable given, the logo button is used and the image child is left out.
    EXPECT_EQ(about.logoImage.getParentComponent(), nullptr);

    const auto image = onBackground(render(about), juce::Colour(0xff808080));
    savePicture(image, "about-overlay-360");
    // At (5, 200), below the content, the grey ground shows 0.85 of the way toward the panel
    // colour.
    EXPECT_TRUE(near(image.getPixelAt(5, 200), juce::Colour(0xff808080).interpolatedWith(juce::Colour(0xff1d1d1d), 0.85f), 3));
    EXPECT_GT(countPixels(image, { 0, 101, 1120, 22 }, [](juce::Colour c) { return near(c, accent, 40); }), 0);
    EXPECT_GT(countPixels(image, { 0, 328, 1120, 40 }, [](juce::Colour c) { return near(c, accent, 40); }), 0);

    // Nothing to show at height 0, and nothing fails.
    about.setSize(1120, 0);
    // At height 0 every child gets no height, and the name font falls to 0.1.
    for (auto* child : { static_cast<juce::Component*>(&about.webSiteLink), static_cast<juce::Component*>(&about.content),
                         static_cast<juce::Component*>(&about.productNameLabel),
                         static_cast<juce::Component*>(&about.versionLabel),
                         static_cast<juce::Component*>(&about.logoButton) })
        EXPECT_LE(child->getHeight(), 0);
    EXPECT_FLOAT_EQ(about.productNameLabel.getFont().getHeight(), 0.1f);

    // Without a logo drawable the image child takes its place; the rest lays out the same.
    AboutOverlay plain { nullptr, {} };
    host.place(plain, { 0, 0, 1120, 360 });
    EXPECT_EQ(plain.logoImage.getParentComponent(), &plain.content);
    EXPECT_EQ(plain.logoImage.getBounds(), juce::Rectangle<int>(527, 0, 64, 64));
    EXPECT_EQ(plain.versionLabel.getBounds(), juce::Rectangle<int>(0, 101, 1120, 22));
}

TEST(AboutOverlay, LinkOpensThroughTheLauncher)
{
    MetricsHost host;
    AboutOverlay about { nullptr, {} };
    // triggerClick delivers the click asynchronously, so messages are pumped before the recorder
    // is read.
    host.place(about, { 0, 0, 1120, 451 });
    RecordingLauncher launcher;
    about.webSiteLink.triggerClick();
    pumpMessages();
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], Artwork::makerWebSiteAddress());
    // The maker's own address must itself pass the filter.
    EXPECT_TRUE(WebPageLauncher::isAcceptable(Artwork::makerWebSiteAddress()));
}

TEST(PageSelector, TabsSideBySideAndClicksReachTheDelegate)
{
    struct Recorder : PageSelectorDelegate
    {
        void showPage(int index) override { shown.push_back(index); }
        std::vector<int> shown;
    } recorder;

    MetricsHost host;
    PageSelector selector;
    // A 302 by 27 selector gives tabs 100 wide at x = 1, 101 and 201, each 25 high, inside a
    // 1-pixel margin.
    host.place(selector, { 0, 0, 302, 27 });
    selector.build({ "A", "B", "C" }, 1);
    ASSERT_EQ(selector.tabs.size(), 3u);
    const int xs[] = { 1, 101, 201 };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(selector.tabs[i]->getBounds(), juce::Rectangle<int>(xs[i], 1, 100, 25));
        EXPECT_EQ(selector.tabs[i]->getToggleState(), i == 1);
    }
    savePicture(onBackground(render(selector)), "page-selector");

    selector.delegate = &recorder;
    // Each click is pumped through before the next, so the delegate receives the indices in click
    // order.
    selector.tabs[2]->triggerClick();
    pumpMessages();
    selector.tabs[0]->triggerClick();
    pumpMessages();
    // Indices arrive in click order, and only the last tab clicked stays on.
    EXPECT_EQ(recorder.shown, (std::vector<int> { 2, 0 }));
    EXPECT_TRUE(selector.tabs[0]->getToggleState());
    EXPECT_FALSE(selector.tabs[1]->getToggleState());
    EXPECT_FALSE(selector.tabs[2]->getToggleState());

    // Without a delegate a click only switches the tabs.
    PageSelector alone;
    host.place(alone, { 0, 30, 302, 27 });
    alone.build({ "A", "B" }, 0);
    alone.tabs[1]->triggerClick();
    pumpMessages();
    EXPECT_TRUE(alone.tabs[1]->getToggleState());
    EXPECT_FALSE(alone.tabs[0]->getToggleState());

    // Width 2 leaves nothing inside the 1-pixel margins, so every tab gets width 0.
    selector.setSize(2, 27);
    for (auto* tab : selector.tabs)
        EXPECT_EQ(tab->getWidth(), 0);

    PageSelector outside;
    // A selected index of 5 lies past both tabs: none is switched on, and building still succeeds.
    outside.build({ "A", "B" }, 5);
    for (auto* tab : outside.tabs)
        EXPECT_FALSE(tab->getToggleState());
}
