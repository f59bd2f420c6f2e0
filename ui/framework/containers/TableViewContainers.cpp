/*
 * Lays out and wires the table views. A shared base places a curve window, two SliderContainers
 * and a 2D/3D toggle by a static layout and builds the toggle and the sliders in its constructor.
 * Each subclass creates its window and passes it to addParts. On attach a subclass binds the
 * sliders through attachParts and hands the host parameters and display sources to its window;
 * colour and inactive changes fan out to the parts. When polled, the wavetable view reads the
 * shared sources itself and repaints its window at most once, while the waveshaper view lets its
 * window refresh itself.
 */
#include "ui/framework/containers/TableViewContainers.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/framework/ParameterRange.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/lookandfeel/Metrics.h"

namespace
{
juce::RangedAudioParameter* hostParameterFor(juce::AudioProcessorValueTreeState& state, const Parameter* p)
{
    // A null parameter gives no host parameter; otherwise the lookup is by the parameter's name.
    return p == nullptr ? nullptr : state.getParameter(juce::String(p->name));
}
} // namespace

TableViewContainer::Layout TableViewContainer::layout(float cw, float ch, float L, float T, float a, float b)
{
    // Both strips scale with the content width. With cw 400, ch 300, L = T = 10, a 0.11 and b
    // 0.09: sw 44 and sh 36, window (10, 10, 356, 264), first slider (366, 10, 44, 264), second
    // slider (10, 284, 356, 36) and toggle (371, 284, 34, 36).
    const float sw = a * cw, sh = b * cw;
    auto box = [](float x, float y, float w, float h) {
        return juce::Rectangle<int>(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    };
    // The bottom row starts one left margin below the window, and the toggle starts half a margin
    // past the second slider and is one margin narrower than the strip.
    return { box(L, T, cw - sw, ch - sh), box(cw + L - sw, T, sw, ch - sh), box(L, ch + T - sh + L, cw - sw, sh),
             box(L / 2.0f + cw + L - sw, ch + T - sh + L, sw - L, sh) };
}

TableViewContainer::TableViewContainer(Parameter* first, Parameter* second, std::string label, float right, float bottom,
                                       bool threeD)
    : UIContainer(first, label), modeButton(std::make_unique<LeftClickButton<juce::ToggleButton>>()),
      firstSlider(std::make_unique<SliderContainer>(first, label, std::vector<std::string> {})),
      secondSlider(std::make_unique<SliderContainer>(second, label, std::vector<std::string> {})),
      firstParameter(first), secondParameter(second), rightStrip(right), bottomStrip(bottom)
{
    // The container reports a display value and draws no title; the sliders get the same label but
    // hide theirs too.
    hasDisplayValue = true;
    showTitle = false;
    currentTitleHeight = 0.0f;
    titleLabel->setVisible(false);
    firstSlider->hideTitle();
    secondSlider->hideTitle();
    buttonLook.onText = "3D";
    buttonLook.offText = "2D";
    buttonLook.accentColour = accentColour;
    buttonLook.inactive = inactive;
    // The starting state is set before onClick exists and without notification, so no handler runs
    // while the derived part, and so its modeToggled, is not yet constructed.
    modeButton->setToggleState(threeD, juce::dontSendNotification);
    // A click mirrors the new state into modeFlag when an owner supplied one, then lets the
    // subclass switch its window.
    modeButton->onClick = [this] {
        const bool on = modeButton->getToggleState();
        if (modeFlag != nullptr)
            *modeFlag = on;
        modeToggled(on);
    };
    modeButton->setLookAndFeel(&buttonLook);
}

TableViewContainer::~TableViewContainer()
{
    // buttonLook is destroyed before the button that uses it, so it is detached first; the sliders
    // are then released explicitly, second first.
    modeButton->setLookAndFeel(nullptr);
    secondSlider.reset();
    firstSlider.reset();
}

void TableViewContainer::addParts(juce::Component& window)
{
    // Adding the window first puts it under the other parts, since later children are drawn on
    // top.
    windowComponent = &window;
    addAndMakeVisible(window);
    addAndMakeVisible(*firstSlider);
    addAndMakeVisible(*secondSlider);
    addAndMakeVisible(*modeButton);
    // The margin flags and the second slider's horizontal style change after the sliders were
    // built, so each slider lays itself out again at once.
    firstSlider->marginFlags = { true, false, false, false };
    firstSlider->resized();
    secondSlider->marginFlags = { false, false, false, false };
    secondSlider->slider->setSliderStyle(juce::Slider::LinearHorizontal);
    secondSlider->resized();
}

void TableViewContainer::resized()
{
    const ScopedEditorMetrics metrics { *this };
    UIContainer::resized();
    const float L = leftMargin(), R = rightMargin(), T = topMargin(), B = bottomMargin();
    // The content area lies inside the container's margins; the strips are fractions of its width.
    const float cw = static_cast<float>(getWidth()) - L - R;
    const float ch = static_cast<float>(getHeight()) - T - B;
    const auto parts = layout(cw, ch, L, T, rightStrip, bottomStrip);
    if (windowComponent != nullptr)
        windowComponent->setBounds(parts.window);
    firstSlider->setBounds(parts.firstSlider);
    secondSlider->setBounds(parts.secondSlider);
    modeButton->setBounds(parts.toggle);
}

void TableViewContainer::mouseDown(const juce::MouseEvent& e)
{
    // Only a right click with a delegate does anything; a null parameter adds no entry, so two
    // nulls send an empty list.
    if (!e.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    for (auto* p : { firstParameter, secondParameter })
        if (p != nullptr)
            entries.push_back(ControlEditorEntry::create(juce::String(camelCaseToTitle(p->name)), p));
    sendControlEditorRequest(e, std::move(entries));
}

TableViewContainer::Binding TableViewContainer::attachParts(juce::AudioProcessorValueTreeState& state)
{
    // The sliders bind first; the host parameters and display sources come back for the subclass
    // to give to its window.
    firstSlider->attach(state);
    secondSlider->attach(state);
    return { hostParameterFor(state, firstParameter), hostParameterFor(state, secondParameter),
             displayValuesFor(state, firstParameter), displayValuesFor(state, secondParameter) };
}

void TableViewContainer::setPartsColour(juce::Colour colour)
{
    // Only the parts change colour here; the sliders repaint themselves, and each subclass passes
    // the colour on to its window.
    accentColour = colour;
    buttonLook.accentColour = colour;
    firstSlider->setColour(colour);
    secondSlider->setColour(colour);
}

// ---------------------------------------------------------------------------------------

WavetableViewContainer::WavetableViewContainer(Parameter* first, Parameter* second, std::string label)
    : TableViewContainer(first, second, std::move(label), 0.11f, 0.09f, true), window(std::make_unique<WavetableWindow>())
{
    // addParts runs here rather than in the base, because the window only exists once this
    // constructor's member initialisers have run.
    addParts(*window);
}

WavetableViewContainer::~WavetableViewContainer()
{
    // The window is taken out of the child list before it is freed.
    removeChildComponent(window.get());
    window.reset();
}

void WavetableViewContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    // The window gets the state before the parts are bound.
    window->valueTreeState = &state;
    const auto b = attachParts(state);
    window->positionParameter = b.first;
    window->secondParameter = b.second;
    window->positionSource = b.firstSource;
    window->secondSource = b.secondSource;
}

void WavetableViewContainer::setColour(juce::Colour colour)
{
    setPartsColour(colour);
    window->colour = colour;
}

void WavetableViewContainer::setInactive(bool flag)
{
    inactive = flag;
    styleDirty = true;
    buttonLook.inactive = flag;
    // The window and both sliders follow the inactive state along with the toggle's look.
    window->inactive = flag;
    firstSlider->setInactive(flag);
    secondSlider->setInactive(flag);
}

void WavetableViewContainer::refresh()
{
    auto& w = *window;
    bool changed = false;
    // Only an owner that handed over a table has a flag to raise.
    if (w.tableChangedFlag != nullptr && *w.tableChangedFlag)
    {
        // A new table invalidates every path and the wave counts.
        w.clearPaths();
        const int count = w.waveCountSource != nullptr ? *w.waveCountSource : 1;
        // The count is at least 1, even with no source or a reported 0 or less, and at most
        // maxWavesShown waves are drawn; a count of 0 gives one wave.
        w.waveCount = static_cast<std::size_t>(std::max(count, 1));
        w.wavesShown = std::min(w.waveCount, w.maxWavesShown);
        *w.tableChangedFlag = false;
        changed = true;
    }
    if (w.positionSource != nullptr)
        if (const float v = loadShared(w.positionSource); !(v == w.position))
        {
            // A new position only needs the wave path rebuilt; a new second value below clears
            // every path.
            w.wavePath.clear();
            w.position = v;
            changed = true;
        }
    if (w.secondSource != nullptr)
        if (const float v = loadShared(w.secondSource); !(v == w.secondValue))
        {
            w.clearPaths();
            w.secondValue = v;
            changed = true;
        }
    // Any number of changes costs one repaint of the window; the sliders refresh either way.
    if (changed)
        w.repaint();
    firstSlider->refresh();
    secondSlider->refresh();
}

// ---------------------------------------------------------------------------------------

TableWaveshaperViewContainer::TableWaveshaperViewContainer(Parameter* first, Parameter* second, Parameter* third,
                                                           std::string label)
    : TableViewContainer(first, second, std::move(label), 0.06f, 0.05f, false),
      window(std::make_unique<TableWaveshaperWindow>()),
      shapeSwitch(std::make_unique<OnOffContainer>(third, "shape", std::vector<std::string> { "Asym", "Sym" }))
{
    // The switch draws no title; it is added after addParts, so it sits on top of the window.
    shapeSwitch->hideTitle();
    addParts(*window);
    addAndMakeVisible(*shapeSwitch);
}

TableWaveshaperViewContainer::~TableWaveshaperViewContainer()
{
    shapeSwitch.reset();
    removeChildComponent(window.get());
    window.reset();
}

void TableWaveshaperViewContainer::resized()
{
    TableViewContainer::resized();
    const ScopedEditorMetrics metrics { *this };
    const float cw = static_cast<float>(getWidth()) - leftMargin() - rightMargin();
    const float ch = static_cast<float>(getHeight()) - topMargin() - bottomMargin();
    // The switch is placed from the container's own origin by fractions of the content size, not
    // offset by the margins: with cw 400 and ch 300 it covers (12, 15, 32, 36).
    shapeSwitch->setBounds(static_cast<int>(0.04f * ch), static_cast<int>(0.05f * ch), static_cast<int>(0.08f * cw),
                           static_cast<int>(0.12f * ch));
}

void TableWaveshaperViewContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    window->valueTreeState = &state;
    const auto b = attachParts(state);
    shapeSwitch->attach(state);
    // The first parameter drives the window's vertical axis and position source, the second its
    // horizontal one.
    window->verticalParameter = b.first;
    window->horizontalParameter = b.second;
    window->positionSource = b.firstSource;
    window->horizontalSource = b.secondSource;
}

void TableWaveshaperViewContainer::setColour(juce::Colour colour)
{
    setPartsColour(colour);
    shapeSwitch->setColour(colour);
    window->colour = colour;
}

void TableWaveshaperViewContainer::refresh()
{
    // Unlike the wavetable view, this window reads its own sources.
    window->refresh();
    firstSlider->refresh();
    secondSlider->refresh();
    shapeSwitch->refresh();
}
