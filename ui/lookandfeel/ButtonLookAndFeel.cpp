/*
 * Paints push buttons as rounded pills with centred black text. Toggles get a face and text, a
 * power symbol, a record button or a named vector icon, chosen by the public flags. Each draw
 * method first opens a ScopedEditorMetrics for its button, then measures the button. When the
 * inactive flag is set, faces and icons are dimmed with inactiveAlpha. buildNamedIcon builds each
 * icon from fixed fractions of the face size, into a path to stroke and a path to fill.
 */
#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::Colour withInactiveAlpha(juce::Colour c, bool inactive)
{
    // Dims only when inactive; any other colour is returned as given.
    return inactive ? c.withAlpha(CommonLookAndFeel::inactiveAlpha) : c;
}
} // namespace

void ButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    const ScopedEditorMetrics metrics { button };
    auto colour = accentColour;
    // Highlighting brightens the accent, and pressing overrides both with white.
    if (highlighted)
        colour = colour.brighter(0.4f);
    if (down)
        colour = juce::Colours::white;
    g.setColour(withInactiveAlpha(colour, inactive));
    const auto h = static_cast<float>(button.getHeight());
    // A corner radius of half the height gives fully round ends.
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(button.getWidth()), h, h * 0.5f);
}

juce::Font ButtonLookAndFeel::getTextButtonFont(juce::TextButton& button, int buttonHeight)
{
    const ScopedEditorMetrics metrics { button };
    auto font = getCustomFont();
    // Only with fontFromButtonHeight is the font sized to the button (90% of its height);
    // otherwise the custom font's own height is used.
    if (fontFromButtonHeight)
        font.setHeight(0.9f * static_cast<float>(buttonHeight));
    return font;
}

void ButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const ScopedEditorMetrics metrics { button };
    const int h = button.getHeight();
    auto font = getTextButtonFont(button, h);
    const float hf = static_cast<float>(h);
    // The text box height is held between 10% and 80% of the button height. For example, with h=30
    // and a 30-unit font, th=24 and the box starts at y=3.
    const float th = juce::jlimit(0.1f * hf, 0.8f * hf, font.getHeight());
    g.setFont(font);
    g.setColour(juce::Colours::black);
    g.drawFittedText(button.getButtonText(), 0, static_cast<int>(hf * 0.5f - th * 0.5f), button.getWidth(),
                     static_cast<int>(th), juce::Justification::centred, 2, 0.0f);
}

juce::String ButtonLookAndFeel::toggleText(const juce::ToggleButton& button) const
{
    auto text = button.getButtonText();
    // The button's own text wins; only an empty text falls back to onText or offText.
    if (text.isEmpty())
        text = button.getToggleState() ? onText : offText;
    // A maxTextLength of zero or less means no cut; with 3, "RECORD" becomes "REC".
    if (maxTextLength > 0 && text.length() > maxTextLength)
        text = text.substring(0, maxTextLength);
    return text;
}

void ButtonLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const ScopedEditorMetrics metrics { button };
    const float w = static_cast<float>(button.getWidth());
    const float h = static_cast<float>(button.getHeight());
    const bool on = button.getToggleState();

    // With custom colours the face uses entry 2 when on and entry 3 when off; otherwise it uses
    // the accent for both.
    const auto face = withInactiveAlpha(useCustomColours ? (on ? customColours[2] : customColours[3]) : accentColour,
                                        inactive);
    g.setColour(face);

    float sw = w;
    float sh = h;
    // Square shapes, power icons and record icons use a centred square face. Its side is the
    // shorter edge, times 0.6 for a power icon and 0.5 for a record icon. For example, w=40 and
    // h=20 give a power face of 12 at (14, 4).
    if (squareShape || powerIcon || recordIcon)
    {
        float side = std::min(w, h);
        if (powerIcon)
            side *= 0.6f;
        if (recordIcon)
            side *= 0.5f;
        sw = sh = side;
    }
    const float x0 = (w - sw) * 0.5f;
    const float y0 = (h - sh) * 0.5f;
    const juce::Rectangle<float> faceArea { x0, y0, sw, sh };

    // Only text toggles draw a face here; the icon branches below draw their own.
    if (!powerIcon && !recordIcon)
    {
        if (on)
        {
            g.fillRect(faceArea);
            // Leaves the text colour set: custom entry 0, or black.
            g.setColour(useCustomColours ? customColours[0] : juce::Colour(Palette::black));
        }
        else
        {
            if (gradientWhenOff)
            {
                // The gradient always starts from custom entry 3, whether or not custom colours
                // are on. It runs from 40% of that colour at alpha 51 at the top to the full
                // colour at the button's bottom.
                const auto end = customColours[3];
                const auto start = juce::Colour::fromRGBA(static_cast<juce::uint8>(end.getRed() * 0.4f),
                                                          static_cast<juce::uint8>(end.getGreen() * 0.4f),
                                                          static_cast<juce::uint8>(end.getBlue() * 0.4f), 51);
                g.setGradientFill(juce::ColourGradient(start, 0.0f, 0.0f, end, 0.0f, h, false));
                g.fillRect(faceArea);
            }
            if (outlineWhenOff)
                g.drawRect(faceArea, getHalfLineThickness());
            if (useCustomColours)
                g.setColour(customColours[1]);
        }
    }

    const float line = getLineThickness();
    // Every icon branch returns without drawing text, and power and record icons are drawn only
    // when drawIcon is set.
    if (drawIcon)
    {
        if (powerIcon)
        {
            // An off power icon is always dimmed, whether or not the button is inactive.
            const auto colour = on ? accentColour : accentColour.withAlpha(inactiveAlpha);
            juce::Path path;
            const float cx = x0 + sw / 2.0f;
            const float cy = y0 + sh / 2.0f;
            // The stem runs from the centre to the top edge. The arc runs clockwise from just
            // right of the top round to just left of it, leaving an opening where the stem is.
            path.startNewSubPath(cx, cy);
            path.lineTo(cx, y0);
            path.addCentredArc(cx, cy, sw / 2.0f, sh / 2.0f, 0.0f, 0.62831855f, 5.6548667f, true);
            g.setColour(colour);
            g.strokePath(path, juce::PathStrokeType(1.5f * line, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));
        }
        else if (recordIcon)
        {
            // The light ring lies four line thicknesses outside the face and is three thick. When
            // on, it holds a red rounded square of 60% of the face; when off, a full red circle.
            const float e = 4.0f * line;
            g.setColour(juce::Colour(Palette::light));
            g.drawEllipse(x0 - e, y0 - e, sw + 2.0f * e, sh + 2.0f * e, 3.0f * line);
            g.setColour(juce::Colour(0xffff0000));
            if (on)
                g.fillRoundedRectangle(x0 + 0.2f * sw, y0 + 0.2f * sh, 0.6f * sw, 0.6f * sh, 3.0f * line);
            else
                g.fillEllipse(faceArea);
        }
        else
        {
            juce::Path stroke;
            juce::Path fill;
            // A text that names no icon draws nothing. Fill and stroke are both white, dimmed when
            // inactive.
            if (buildNamedIcon(button.getButtonText(), sw, sh, line, stroke, fill))
            {
                g.setColour(withInactiveAlpha(juce::Colours::white, inactive));
                g.fillPath(fill);
                if (!stroke.isEmpty())
                    g.strokePath(stroke, juce::PathStrokeType(line, juce::PathStrokeType::mitered,
                                                              juce::PathStrokeType::butt));
            }
        }
        return;
    }

    auto font = getCustomFont();
    // The text box is held between 10% and 90% of the height. With fontFromButtonHeight the font
    // is 0.6h but the box stays th; for example, h=20 and a 24-unit font give th=18 and a box at
    // y=1.
    const float th = juce::jlimit(0.1f * h, 0.9f * h, font.getHeight());
    font.setHeight(fontFromButtonHeight ? 0.6f * h : th);
    g.setFont(font);
    g.drawFittedText(toggleText(button), 0, static_cast<int>(h * 0.5f - th * 0.5f), static_cast<int>(w),
                     static_cast<int>(th), juce::Justification::centred, 2, 0.0f);
}

const juce::StringArray& ButtonLookAndFeel::iconNames()
{
    // Built once on first call. Each name here has its own branch in buildNamedIcon.
    static const juce::StringArray names { "sin",      "tri",      "saw",           "isaw",      "sqr",
                                           "rand",     "lowpass",  "hipass",        "bandpass",  "notch",
                                           "lowshelf", "stop",     "rampUpAndDown", "rampDown",  "rampUp",
                                           "serial",   "parallel2", "parallel4",    "forward",   "forward/forward",
                                           "forward/backward" };
    return names;
}

bool ButtonLookAndFeel::buildNamedIcon(const juce::String& name, float swf, float shf, float t, juce::Path& p,
                                       juce::Path& fill)
{
    const double sw = swf;
    const double sh = shf;
    // The icon band runs from 15% to 85% of the width and from 25% to 75% of the height. H is
    // negative, so B + k*H lies k of the band above the bottom. For example, with sh=100, B=75 and
    // H=-50, B+0.75H is 37.5.
    const double L = 0.15 * sw, R = 0.85 * sw, W = R - L, Cx = 0.5 * sw;
    const double T = 0.25 * sh, B = 0.75 * sh, Cy = 0.5 * sh, H = T - B;
    auto move = [&p](double x, double y) { p.startNewSubPath(static_cast<float>(x), static_cast<float>(y)); };
    auto line = [&p](double x, double y) { p.lineTo(static_cast<float>(x), static_cast<float>(y)); };
    auto cubic = [&p](double x1, double y1, double x2, double y2, double x3, double y3)
    {
        p.cubicTo(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                  static_cast<float>(x3), static_cast<float>(y3));
    };
    auto dot = [&fill](double cx, double cy, double d)
    {
        fill.addEllipse(static_cast<float>(cx - d / 2), static_cast<float>(cy - d / 2), static_cast<float>(d),
                        static_cast<float>(d));
    };
    auto triangle = [&fill](double x1, double y1, double x2, double y2, double x3, double y3)
    {
        fill.addTriangle(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                         static_cast<float>(x3), static_cast<float>(y3));
    };

    if (name == "sin")
    {
        move(L, Cy);
        // 200 segments across the band, each W/200 wide; positive sine values go up because H is
        // negative.
        for (int i = 0; i < 200; ++i)
            line(L + i * W / 200.0, Cy + 0.5 * H * std::sin(i / (200.0 * 0.15707963268)));
    }
    else if (name == "tri")
    {
        move(L, Cy); line(L + 0.25 * W, T); line(L + 0.75 * W, B); line(R, Cy);
    }
    else if (name == "saw")
    {
        move(L, B); line(R, T); line(R, B);
    }
    else if (name == "isaw")
    {
        move(L, T); line(R, B); line(R, T);
    }
    else if (name == "sqr")
    {
        move(L, Cy); line(L, T); line(Cx, T); line(Cx, B); line(R, B); line(R, Cy);
    }
    else if (name == "rand")
    {
        static constexpr int levels[] = { 400, 753, 104, 333, 912, 543 };
        move(L, Cy);
        for (int i = 0; i < 6; ++i)
        {
            // Six steps, each at a fixed per-mille fraction of the band above B. The band height,
            // the level and the step edges are truncated to whole units.
            const double y = B + std::trunc(std::trunc(H) * levels[i] / 1000.0);
            line(std::trunc(L + i * W / 6.0), y);
            line(std::trunc(L + (i + 1) * W / 6.0), y);
        }
    }
    else if (name == "lowpass")
    {
        // The passband sits 75% up the band and drops to the bottom right through one cubic curve.
        const double y0 = B + 0.75 * H;
        move(L, y0); line(L + 0.4 * W, y0); cubic(L + 0.69 * W, y0, L + 0.7 * W, B + 1.5 * H, R, B);
    }
    else if (name == "hipass")
    {
        const double y0 = B + 0.75 * H;
        move(L, B); cubic(L + 0.3 * W, B + 1.5 * H, L + 0.29 * W, y0, L + 0.6 * W, y0); line(R, y0);
    }
    else if (name == "bandpass")
    {
        move(L, B); line(L + 0.25 * W, B);
        // Both control points sit 1.15 of the band above B, so the peak rises toward the top of
        // the band.
        cubic(L + 0.5 * W, B + 1.15 * H, L + 0.5 * W, B + 1.15 * H, L + 0.75 * W, B); line(R, B);
    }
    else if (name == "notch")
    {
        const double y0 = B + 0.75 * H;
        move(L, y0); line(L + 0.35 * W, y0);
        // Control points at B - 0.15H lie below the bottom, pulling the dip down.
        cubic(L + 0.5 * W, B - 0.15 * H, L + 0.5 * W, B - 0.15 * H, L + 0.65 * W, y0); line(R, y0);
    }
    else if (name == "lowshelf")
    {
        const double y0 = B + 0.35 * H, y1 = B + 0.75 * H;
        // Runs at 35% up the band, then curves to 75% up at three quarters of the width.
        move(L, y0); line(L + 0.25 * W, y0); cubic(L + 0.5 * W, y0, L + 0.5 * W, y1, L + 0.75 * W, y1); line(R, y1);
    }
    else if (name == "stop")
    {
        move(L, T); line(L + 0.2 * W, T); line(L + 0.2 * W, B); line(L + 0.8 * W, B); line(L + 0.8 * W, T); line(R, T);
    }
    else if (name == "rampUpAndDown")
    {
        move(L, T); line(L + 0.2 * W, T); line(L + 0.4 * W, B); line(L + 0.6 * W, B); line(L + 0.8 * W, T); line(R, T);
    }
    else if (name == "rampDown")
    {
        move(L, T); line(L + 0.2 * W, T); line(L + 0.5 * W, B); line(L + 0.8 * W, B); line(L + 0.8 * W, T); line(R, T);
    }
    else if (name == "rampUp")
    {
        move(L, T); line(L + 0.2 * W, T); line(L + 0.2 * W, B); line(L + 0.5 * W, B); line(L + 0.8 * W, T); line(R, T);
    }
    else if (name == "serial")
    {
        // Four lines fan out from the centre to rows at 1/8, 3/8, 5/8 and 7/8 of the band. A dot
        // sits on the right arm.
        move(R, Cy); line(Cx, Cy);
        for (int i = 0; i < 4; ++i)
        {
            const double yi = B + (i + 0.5) * H / 4.0;
            move(Cx, Cy); line(L + 0.25 * W, yi); line(L, yi);
        }
        dot(R - 0.25 * W, Cy, W / 5.0);
    }
    else if (name == "parallel2")
    {
        // Two branches, each ending in a dot and splitting again into two rows an eighth of the
        // band above and below it.
        move(R, Cy); line(R - 0.25 * W, Cy);
        for (int i = 0; i < 2; ++i)
        {
            const double yi = B + (i + 0.5) * H / 2.0;
            move(R - 0.25 * W, Cy); line(Cx, yi); line(L + 0.25 * W, yi);
            for (int j = 0; j < 2; ++j)
            {
                const double yij = yi + (j - 0.5) * H / 4.0;
                move(L + 0.25 * W, yi); line(L + W / 6.0, yij); line(L, yij);
            }
            dot(Cx, yi, W / 5.0);
        }
    }
    else if (name == "parallel4")
    {
        move(R, Cy); line(R - 0.25 * W, Cy);
        for (int i = 0; i < 4; ++i)
        {
            const double yi = B + (i + 0.5) * H / 4.0;
            // Four branches reach the left edge, each with a dot a quarter of the way in.
            move(R - 0.25 * W, Cy); line(Cx, yi); line(L, yi);
            dot(L + 0.25 * W, yi, W / 5.0);
        }
    }
    else if (name == "forward")
    {
        // a is 40% of the band height; it sets both the arrowhead's depth and its half-height.
        const double a = 0.4 * (B - T);
        move(L, Cy); line(R, Cy); move(R, T); line(R, B);
        triangle(R, Cy, R - a, Cy - a, R - a, Cy + a);
    }
    else if (name == "forward/forward")
    {
        const double a = 0.4 * (B - T);
        // Each shaft stops one line thickness short of the edge where its arrowhead tip lies. The
        // heads sit at Cy - a and Cy + a and point right.
        move(L, Cy - a); line(R - t, Cy - a); move(L, Cy + a); line(R - t, Cy + a);
        triangle(R, Cy - a, R - a, Cy, R - a, Cy - 2 * a);
        triangle(R, Cy + a, R - a, Cy, R - a, Cy + 2 * a);
    }
    else if (name == "forward/backward")
    {
        const double a = 0.4 * (B - T);
        move(L, Cy - a); line(R - t, Cy - a); move(L + t, Cy + a); line(R, Cy + a);
        triangle(R, Cy - a, R - a, Cy, R - a, Cy - 2 * a);
        // The lower head points left, with its tip at the left edge.
        triangle(L, Cy + a, L + a, Cy, L + a, Cy + 2 * a);
    }
    else
    {
        // Unknown names leave both paths as they were.
        return false;
    }
    return true;
}
