/*
 * Keeps a slider and a host parameter in step in both directions. Parameter changes arrive in
 * parameterValueChanged: on the message thread they show at once, and from other threads they are
 * left in recordedValue and recordPending for the timer's poll. Slider moves go to the host
 * through sliderValueChanged, which show mutes while it moves the slider itself. Each drag opens
 * an undo step and a change gesture.
 */
#include "ui/framework/SliderAttachment.h"

#include "engine/processor/UndoSteps.h"

namespace
{
// Never creates the message manager: the audio thread may ask.
bool onMessageThread() noexcept
{
    // getInstanceWithoutCreating only reads an existing instance, so asking from the audio thread
    // creates nothing.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}
} // namespace

SliderAttachment::SliderAttachment(juce::RangedAudioParameter& p, juce::Slider& s,
                                   juce::AudioProcessorValueTreeState* undoHistory)
    : parameter(p), slider(s), history(undoHistory), recordedValue(p.getValue())
{
    slider.valueFromTextFunction = [&p](const juce::String& text)
    { return static_cast<double>(p.convertFrom0to1(p.getValueForText(text))); };
    slider.textFromValueFunction = [&p](double value)
    { return p.getText(p.convertTo0to1(static_cast<float>(value)), 0); };
    // A double-click returns the parameter's default, converted to the plain value the slider
    // shows.
    slider.setDoubleClickReturnValue(true, static_cast<double>(p.convertFrom0to1(p.getDefaultValue())));

    // The slider's range keeps the parameter's own mapping (skew, custom curves, snapping);
    // only its ends follow the slider's.
    const auto range = p.getNormalisableRange();
    auto withEnds = [range](double start, double end)
    {
        auto r = range;
        r.start = static_cast<float>(start);
        r.end = static_cast<float>(end);
        return r;
    };
    // The slider works in plain values. Each mapping rebuilds the parameter's range with the
    // slider's current ends and converts through it.
    juce::NormalisableRange<double> sliderRange {
        static_cast<double>(range.start), static_cast<double>(range.end),
        [withEnds](double start, double end, double normalised)
        { return static_cast<double>(withEnds(start, end).convertFrom0to1(static_cast<float>(normalised))); },
        [withEnds](double start, double end, double value)
        { return static_cast<double>(withEnds(start, end).convertTo0to1(static_cast<float>(value))); },
        [withEnds](double start, double end, double value)
        { return static_cast<double>(withEnds(start, end).snapToLegalValue(static_cast<float>(value))); }
    };
    sliderRange.interval = static_cast<double>(range.interval);
    sliderRange.skew = static_cast<double>(range.skew);
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange(sliderRange);

    show(p.getValue());
    // Listeners are added only after the first show, so setup sends nothing to the host.
    // valueChanged is called directly because setValue notifies only when the value changes.
    slider.valueChanged();
    slider.addListener(this);
    parameter.addListener(this);
    startTimer(kPollIntervalMs);
}

SliderAttachment::~SliderAttachment()
{
    // Removing the listener waits for a host thread inside the callback; none comes after.
    parameter.removeListener(this);
    stopTimer();
    slider.removeListener(this);
}

void SliderAttachment::poll()
{
    if (recordPending.exchange(false, std::memory_order_acquire))
        show(recordedValue.load(std::memory_order_relaxed));
}

void SliderAttachment::parameterValueChanged(int, float newValue)
{
    // The value is stored even on the message thread, so a later poll never shows an older one.
    recordedValue.store(newValue, std::memory_order_relaxed);
    if (onMessageThread())
        show(newValue);
    else
        recordPending.store(true, std::memory_order_release);
}

void SliderAttachment::show(float normalised)
{
    // This is restored on return. The synchronous notification reaches sliderValueChanged inside
    // this scope and is ignored there.
    const juce::ScopedValueSetter<bool> ignoring(ignoreSliderCallbacks, true);
    slider.setValue(static_cast<double>(parameter.convertFrom0to1(normalised)), juce::sendNotificationSync);
}

void SliderAttachment::sliderValueChanged(juce::Slider*)
{
    if (ignoreSliderCallbacks)
        return;
    const float normalised = parameter.convertTo0to1(static_cast<float>(slider.getValue()));
    // An equal value is not sent back, so a slider that only echoes the parameter causes no host
    // notification.
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost(normalised);
}

void SliderAttachment::sliderDragStarted(juce::Slider*)
{
    // The undo step opens before the gesture starts.
    if (history != nullptr)
        UndoSteps::beginNew(*history);
    parameter.beginChangeGesture();
}

void SliderAttachment::sliderDragEnded(juce::Slider*)
{
    parameter.endChangeGesture();
}
