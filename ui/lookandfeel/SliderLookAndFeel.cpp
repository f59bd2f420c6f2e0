/*
 * Paints linear and rotary sliders from cached paths, adding a live-value marker and either the
 * value text or a value-driven icon, and passes CustomSlider's mouse input through a left-button
 * gesture. Each draw call first opens a metrics scope from the slider, then calls updateCache,
 * which clears all three paths when the value or bounds differ from the last paint. Each path is
 * rebuilt only while empty, so a change of displayValue or iconKind alone leaves the old paths in
 * place until clearCachedPaths is called.
 */
#include "ui/lookandfeel/SliderLookAndFeel.h"

#include "engine/parameters/Parameter.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float halfOpening = 2.8274336f;  // the ring is open by 0.1 pi on either side of 6 o'clock

// Halves each colour channel by integer division and keeps the alpha; for example, a channel of
// 248 becomes 124.
juce::Colour halved(juce::Colour c)
{
    return juce::Colour::fromRGBA(c.getRed() / 2, c.getGreen() / 2, c.getBlue() / 2, c.getAlpha());
}

// The current editor's font, capped at limit and kept within JUCE's height range.
juce::Font fontNoTallerThan(float limit)
{
    auto font = getCustomFont();
    font.setHeight(juce::jlimit(0.1f, 10000.0f, std::min(font.getHeight(), limit)));
    return font;
}
} // namespace

void SliderLookAndFeel::clearCachedPaths()
{
    valuePath.clear();
    iconPath.clear();
    displayPath.clear();
}

void SliderLookAndFeel::updateCache(const juce::Slider& slider, int x, int y, int width, int height)
{
    const auto value = static_cast<float>(slider.getValue());
    const juce::Rectangle<int> bounds { x, y, width, height };
    // Exact float comparison, so any change of value, however small, drops every cached path.
    if (value != cachedValue || bounds != cachedBounds)
    {
        cachedValue = value;
        cachedBounds = bounds;
        clearCachedPaths();
    }
}

std::string SliderLookAndFeel::getValueText(const juce::Slider& slider) const
{
    // Precedence: a fixed override, then a choice label picked by the value's integer part, then
    // the parameter's formatter; the text is empty when none applies.
    if (labelOverride.isNotEmpty())
        return labelOverride.toStdString();
    if (!choiceLabels.empty())
    {
        // Truncation is toward zero: 2.9 picks label 2, and -0.5 becomes 0, so it picks the first
        // label rather than returning empty.
        const auto index = static_cast<long>(std::trunc(slider.getValue()));
        if (index < 0 || index >= static_cast<long>(choiceLabels.size()))
            return {};
        return choiceLabels[static_cast<std::size_t>(index)];
    }
    if (parameter != nullptr)
        return parameter->getText(static_cast<float>(slider.getValue()));
    return {};
}

void SliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int xi, int yi, int wi, int hi, float sliderPos, float,
                                         float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const ScopedEditorMetrics metrics { slider };
    updateCache(slider, xi, yi, wi, hi);
    const float x = static_cast<float>(xi), y = static_cast<float>(yi);
    const float width = static_cast<float>(wi), height = static_cast<float>(hi);
    const bool horizontal = style == juce::Slider::LinearHorizontal;

    if (valuePath.isEmpty())
    {
        // A bipolar horizontal fill runs from the centre to the thumb, on whichever side the thumb
        // is; for example, x 0, width 100 and thumb 30 fill from 30 to 50.
        if (horizontal && bipolar)
        {
            const float mid = x + static_cast<float>(wi / 2);
            valuePath.addRectangle(std::min(mid, sliderPos), y, std::abs(sliderPos - mid), height);
        }
        else if (horizontal)
            valuePath.addRectangle(x, y, sliderPos, height);
        else
            valuePath.addRectangle(x, sliderPos, width, height - (sliderPos - y));
    }

    // The live marker appears only when the slider is not greyed out and a live value exists.
    const bool showLive = !inactive && hasDisplayValue;
    if (showLive && displayPath.isEmpty())
    {
        if (horizontal)
        {
            // A thin bar in the middle tenth of the height runs from the thumb to the live
            // position, width * displayValue; min and abs let it extend either way.
            const float extent = width * displayValue - sliderPos;
            displayPath.addRectangle(std::min(sliderPos, sliderPos + extent), y + 0.45f * height, std::abs(extent),
                                     0.1f * height);
        }
        else
        {
            // Vertical positions count down from the top, so the live position is (1 -
            // displayValue) * height; the bar is the middle tenth of the width.
            const float extent = (1.0f - displayValue) * height - sliderPos;
            displayPath.addRectangle(x + 0.45f * width, std::min(sliderPos, sliderPos + extent), 0.1f * width,
                                     std::abs(extent));
        }
    }

    // The gradient runs from full alpha (102 when inactive) at half height to 153 (26 when
    // inactive) at the bottom edge.
    const auto top = inactive ? accentColour.withAlpha(inactiveAlpha) : accentColour;
    const auto bottom = inactive ? accentColour.withAlpha(static_cast<juce::uint8>(26))
                                 : accentColour.withAlpha(static_cast<juce::uint8>(153));
    g.setGradientFill(juce::ColourGradient(top, 0.0f, height / 2.0f, bottom, 0.0f, height, false));
    g.fillPath(valuePath);

    if (showLive)
    {
        g.setColour(halved(accentColour));
        g.fillPath(displayPath);
    }

    const auto white = inactive ? juce::Colours::white.withAlpha(inactiveAlpha) : juce::Colours::white;
    g.setColour(white);
    g.drawRect(juce::Rectangle<float>(x, y, width, height), 0.5f * getLineThickness());

    // Bipolar sliders never show value text; a horizontal one gets a rounded tick, two line
    // thicknesses wide, at the thumb.
    if (bipolar)
    {
        if (horizontal)
        {
            const float k = 2.0f * getLineThickness();
            g.fillRoundedRectangle(sliderPos - k / 2.0f, y + 0.15f * height, k, 0.7f * height, 0.4f * k);
        }
        return;
    }

    // unscaled is the metrics font height before the cap to 45% of the width. The value text sits
    // after the thumb while the thumb is still within this distance of the start (twice it when
    // horizontal), and before the thumb otherwise. For example, with unscaled 12 and a horizontal
    // thumb at 20, 24 > 20, so the text starts at 20.
    const float unscaled = getCustomFont().getHeight();
    const auto font = fontNoTallerThan(0.45f * width);
    const float f = font.getHeight();
    g.setFont(font);
    const juce::String text { getValueText(slider) };
    if (horizontal)
    {
        const float offset = 2.0f * unscaled > sliderPos ? 0.0f : 2.0f * f;
        g.drawFittedText(text, static_cast<int>(sliderPos - offset), yi, static_cast<int>(2.0f * f), hi,
                         juce::Justification::centred, 2, 0.0f);
    }
    else
    {
        const float offset = unscaled > sliderPos ? 0.0f : f;
        g.drawFittedText(text, 0, static_cast<int>(sliderPos - offset), wi, static_cast<int>(f),
                         juce::Justification::centred, 2, 0.0f);
    }
}

void SliderLookAndFeel::drawRotarySlider(juce::Graphics& g, int xi, int yi, int wi, int hi, float proportion,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    const ScopedEditorMetrics metrics { slider };
    updateCache(slider, xi, yi, wi, hi);
    const float cx = static_cast<float>(xi) + static_cast<float>(wi) * 0.5f;
    const float cy = static_cast<float>(yi) + static_cast<float>(hi) * 0.5f;
    // The radius comes from the integer halves of the smaller side; for example, 61 by 80 gives
    // 30.
    const float r = static_cast<float>(std::min(hi / 2, wi / 2));
    const float angle = startAngle + proportion * (endAngle - startAngle);
    const float thick = getThickLineThickness();

    if (valuePath.isEmpty())
    {
        const float d = r - thick;
        // The ring, open around 6 o'clock, and a dot inside that opening are built unrotated. The
        // path is then turned by angle minus pi, so the opening and dot point at the value's
        // angle.
        valuePath.addCentredArc(cx, cy, d, d, 0.0f, -halfOpening, halfOpening, true);
        const float p = 0.18f * d;
        valuePath.addEllipse(cx - 0.5f * p, cy + d - 2.0f * p, p, p);
        valuePath.applyTransform(juce::AffineTransform::rotation(angle - juce::MathConstants<float>::pi, cx, cy));
    }

    const bool showLive = !inactive && hasDisplayValue;
    if (showLive && displayPath.isEmpty())
    {
        // The live arc sits slightly inside the ring and spans the angular difference between the
        // live and current proportions, from zero to one side, rotated to start at the thumb. For
        // example, a span of 5 with proportion 0.4 and live 0.6 covers 1 radian past the thumb.
        const float r2 = r - 0.4f * thick;
        const float delta = displayValue - proportion;
        const float span = endAngle - startAngle;
        displayPath.addCentredArc(cx, cy, r2, r2, 0.0f, span * std::min(0.0f, delta), span * std::max(0.0f, delta),
                                  true);
        displayPath.applyTransform(juce::AffineTransform::rotation(angle, cx, cy));
    }

    if (showLive)
    {
        g.setColour(halved(accentColour));
        g.strokePath(displayPath, juce::PathStrokeType(0.8f * thick, juce::PathStrokeType::mitered,
                                                       juce::PathStrokeType::butt));
    }

    g.setColour(inactive ? accentColour.withAlpha(inactiveAlpha) : accentColour);
    g.strokePath(valuePath, juce::PathStrokeType(getLineThickness(), juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));

    g.setColour(inactive ? juce::Colours::white.withAlpha(inactiveAlpha) : juce::Colours::white);
    const auto font = fontNoTallerThan(0.4f * static_cast<float>(hi));
    g.setFont(font);
    // An icon replaces the value text.
    if (showIcon)
    {
        drawNamedIcon(g, xi, yi, wi, hi, slider);
        return;
    }
    const float h = font.getHeight();
    // The text box is the middle half of the width, one font height tall, centred vertically on
    // the knob.
    g.drawFittedText(juce::String(getValueText(slider)), static_cast<int>(0.25f * static_cast<float>(wi)),
                     static_cast<int>(cy - h / 2.0f), static_cast<int>(0.5f * static_cast<float>(wi)),
                     static_cast<int>(h), juce::Justification::centred, 2, 0.0f);
}

juce::Slider::SliderLayout SliderLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The whole component is the slider area, with no separate text box.
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

void SliderLookAndFeel::drawNamedIcon(juce::Graphics& g, int xi, int yi, int wi, int hi, const juce::Slider& slider)
{
    // The icon is rebuilt only after the path was cleared; an unknown iconKind leaves it empty, so
    // nothing is stroked.
    if (iconPath.isEmpty())
    {
        const float v = static_cast<float>(slider.getValue());
        const float x = static_cast<float>(xi), y = static_cast<float>(yi);
        const float w = static_cast<float>(wi), h = static_cast<float>(hi);
        if (iconKind == "doublefilter")
        {
            // A flat-topped band whose left edge moves right as the value rises above 0.5 and
            // whose right edge moves left as it falls below 0.5; value 0.5 puts the edges at 36%
            // and 64% of the width.
            const float a = 0.36f * w, b = 0.64f * w, span = b - a;
            const float u = a + std::max(v - 0.5f, 0.0f) * span * 1.3f;
            const float e = b - (0.5f - std::min(v, 0.5f)) * span * 1.3f;
            const float q = 0.04f * w;
            iconPath.startNewSubPath(u - q, 0.64f * h);
            iconPath.quadraticTo(u, 0.36f * h, u + q, 0.36f * h);
            iconPath.lineTo(e - q, 0.36f * h);
            iconPath.quadraticTo(e, 0.36f * h, e + q, 0.64f * h);
        }
        else if (iconKind == "shape")
        {
            // m shrinks as the value (0..100) grows, from 10 at 0 to 10/6 at 100. t then pushes
            // the two halves of a raised-cosine bump apart, widening its flat top while the
            // overall width stays at a third of the component.
            const float m = 20.0f / ((v / 100.0f * 5.0f + 1.0f) * 2.0f);
            const float t = (1.0f - 2.0f * m / 20.0f) * 0.5f;
            for (int j = -20; j <= 20; ++j)
            {
                const float q = static_cast<float>(j) / 40.0f;
                const float k = q * 2.0f * m / 20.0f;
                const juce::Point<float> point {
                    x + w / 2.0f + w * (j < 0 ? k - t : k + t) * 0.5f * 2.0f / 3.0f,
                    y + 0.6f * h - (std::cos(juce::MathConstants<float>::twoPi * q) + 1.0f) * 0.5f * h * 0.25f
                };
                if (j == -20)
                    iconPath.startNewSubPath(point);
                else
                    iconPath.lineTo(point);
            }
        }
        else if (iconKind == "warmth")
        {
            // A tanh curve whose drive grows with the value (0 gives 0.01, 100 gives 5.01).
            // Dividing by tanh(gain) keeps the end points at the same height, so a higher value
            // only bends it more.
            const float gain = v / 100.0f * 0.5f * 10.0f + 0.01f;
            const float n = std::tanh(gain);
            for (int j = -20; j <= 20; ++j)
            {
                const float q = static_cast<float>(j) / 20.0f;
                const juce::Point<float> point { x + w / 2.0f + 0.15f * w * q,
                                                 y + h / 2.0f - std::tanh(q * gain) / n * 0.15f * h };
                if (j == -20)
                    iconPath.startNewSubPath(point);
                else
                    iconPath.lineTo(point);
            }
        }
        else if (juce::String(iconKind).startsWith("waveform"))
        {
            juce::StringArray tokens;
            // Tokens are split on '|', with double-quoted text kept together. The first token is
            // the kind itself; later ones name waveforms or the duty flag, and unknown names are
            // skipped. With no later token, sin, tri, saw and sqr are used.
            tokens.addTokens(juce::String(iconKind), "|", "\"");
            std::vector<int> codes;
            bool duty = false;
            if (tokens.size() >= 2)
            {
                static const juce::StringArray names { "cos", "sin", "tri", "saw", "sqr" };
                for (int i = 1; i < tokens.size(); ++i)
                {
                    if (tokens[i] == "duty")
                        duty = true;
                    else if (const int code = names.indexOf(tokens[i]); code >= 0)
                        codes.push_back(code);
                }
            }
            else
            {
                codes = { 1, 2, 3, 4 };
            }
            drawWaveformIcon(wi, hi, slider, codes, duty);
        }
    }
    g.strokePath(iconPath, juce::PathStrokeType(2.0f * getLineThickness(), juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt));
}

void SliderLookAndFeel::drawWaveformIcon(int wi, int hi, const juce::Slider& slider, const std::vector<int>& codes,
                                         bool duty)
{
    if (codes.empty())
        return;
    // Blends the listed shapes by the value. Each shape has a triangular weight peaking at
    // t/(n-1), so neighbours cross-fade linearly; for example, two shapes at value 0.25 weigh 0.75
    // and 0.25.
    const double w = wi, h = hi;
    double v = slider.getValue();
    const double n = static_cast<double>(codes.size());
    double dutyCycle = 0.5;
    if (duty)
    {
        // With duty, values up to n/(n+1) sweep the shapes and the rest narrows the square wave
        // from duty 0.5 to 0.15. For example, with n 2, m is 2/3 and value 1 gives 0.15.
        const double m = n / (n + 1.0);
        dutyCycle = 0.5 - (std::max(std::min(v, 1.0), m) - m) / (1.0 - m) * 0.7 * 0.5;
        v = std::clamp(v / m, 0.0, 1.0);
    }

    double weights[5] = {};
    const double o = n - 1.0;
    // A single shape gets weight 1 at any value.
    const double step = o > 0.0 ? 1.0 / o : 1.0;
    for (std::size_t t = 0; t < codes.size(); ++t)
    {
        const double q = v - static_cast<double>(t) * step;
        const double weight = o > 0.0 ? std::max(std::min(1.0 - std::min(q * o, 1.0), std::min((q + step) * o, 1.0)), 0.0)
                                       : 1.0;
        // A code listed twice keeps only its later weight.
        weights[codes[t]] = weight;
    }

    // A is negative because screen y grows downward, so positive shape values rise; C is the
    // vertical centre. The 41 points span 34% to 66% of the width.
    const double A = -0.32 * h, C = 0.5 * h;
    auto wrap = [](double z) { return z > 1.0 ? z - 1.0 : z; };
    for (int i = 0; i <= 40; ++i)
    {
        const double p = i / 40.0;
        const double x = 0.34 * w + i * 0.32 * w / 40.0;
        const double twoPiP = juce::MathConstants<double>::twoPi * p;
        const double f = wrap(p + 0.25);
        // The order matches the names list (cos, sin, tri, saw, sqr); the square wave is pinned to
        // the centre at both ends, so the path starts and ends on the midline.
        const double shapes[5] = {
            C + std::cos(twoPiP) * A / 2.0,
            C + std::sin(twoPiP) * A / 2.0,
            C + (4.0 * std::min(f, 1.0 - f) - 1.0) * A / 2.0,
            C + (2.0 * wrap(p + 0.5) - 1.0) * A / 2.0,
            (i == 0 || i == 40) ? C : C + (p > dutyCycle ? -1.0 : 1.0) * A / 2.0,
        };
        double y = 0.0;
        for (int k = 0; k < 5; ++k)
            y += weights[k] * shapes[k];
        if (i == 0)
            iconPath.startNewSubPath(static_cast<float>(x), static_cast<float>(y));
        else
            iconPath.lineTo(static_cast<float>(x), static_cast<float>(y));
    }
}

void CustomSlider::mouseDown(const juce::MouseEvent& e)
{
    // Each Slider handler runs only for events the gesture accepts, so other presses and drags
    // never move the slider.
    if (gesture.begin(e))
        juce::Slider::mouseDown(e);
}

void CustomSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (gesture.continues(e))
        juce::Slider::mouseDrag(e);
}

void CustomSlider::mouseUp(const juce::MouseEvent& e)
{
    if (gesture.end())
        juce::Slider::mouseUp(e);
}

void CustomSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Double-clicks reach the slider only for a left-button press.
    if (LeftButtonGesture::isLeftButtonPress(e))
        juce::Slider::mouseDoubleClick(e);
}
