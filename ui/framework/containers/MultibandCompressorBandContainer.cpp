/*
 * Connects one compressor band's view to its parameters and to the two level values it is handed.
 * The constructor keeps either four parameters or at most the first two, and stores their names as
 * ids. attach registers the container as a listener for those ids and passes the host parameters
 * it finds to the view. A host change only sets repaintPending, and refresh, run on the editor's
 * tick, clears that flag and also compares the two levels with the view's last copy. The
 * destructor removes listeners only if attach ran.
 */
#include "ui/framework/containers/MultibandCompressorBandContainer.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/ParameterRange.h"

MultibandCompressorBandContainer::MultibandCompressorBandContainer(std::vector<Parameter*> list, std::string n)
    : UIContainer(list.empty() ? nullptr : list[0], std::move(n))
{
    view = std::make_unique<MultibandCompressorBandView>(MultibandCompressorBandView::Flags {
        &dimLevels, &dimZones, &showThresholds, &showAboveZone, &showBelowZone, &showRatioLines });
    addAndMakeVisible(*view);
    // Any count other than four keeps at most two entries. A list of three keeps both thresholds
    // and drops the third, so the ratio slots stay null.
    const std::size_t kept = list.size() == 4 ? 4 : std::min<std::size_t>(list.size(), 2);
    for (std::size_t i = 0; i < kept; ++i)
        parameters[i] = list[i];
    // attach reads this to decide whether the two ratio slots are looked up at all.
    fourParameters = list.size() == 4 ? 1 : 0;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] != nullptr)
            ids[i] = juce::String(parameters[i]->name);
}

MultibandCompressorBandContainer::~MultibandCompressorBandContainer()
{
    // Without attach no listener was added, and an empty id was never registered.
    if (state != nullptr)
        for (const auto& id : ids)
            if (id.isNotEmpty())
                state->removeParameterListener(id, this);
}

void MultibandCompressorBandContainer::attach(juce::AudioProcessorValueTreeState& s)
{
    state = &s;
    view->valueTreeState = &s;
    // With two parameters, found[2] and found[3] stay null, so the view gets no ratio parameters.
    // An empty id also leaves its slot null.
    const std::size_t count = fourParameters != 0 ? 4 : 2;
    std::array<juce::RangedAudioParameter*, 4> found {};
    for (std::size_t i = 0; i < count; ++i)
        if (ids[i].isNotEmpty())
        {
            s.addParameterListener(ids[i], this);
            // getParameter returns nullptr for an id the state does not know, which the view then
            // receives as a missing parameter.
            found[i] = s.getParameter(ids[i]);
        }
    view->belowThreshold = found[0];
    view->aboveThreshold = found[1];
    view->belowRatio = found[2];
    view->aboveRatio = found[3];
}

void MultibandCompressorBandContainer::parameterChanged(const juce::String&, float)
{
    // This runs on whichever thread changed the parameter. The release store pairs with the
    // exchange in refresh.
    repaintPending.store(true, std::memory_order_release);
}

void MultibandCompressorBandContainer::refresh()
{
    if (levels != nullptr)
    {
        // levels points at two floats: the level before compression, then the level after.
        const float before = loadShared(levels);
        const float after = loadShared(levels + 1);
        // Exact comparison; a NaN never equals its snapshot.
        if (!(before == view->levelBefore) || !(after == view->levelAfter))
        {
            view->levelBefore = before;
            view->levelAfter = after;
            view->repaint();
        }
    }
    // The exchange reads and clears the flag in one step, so a change that arrives after it sets
    // the flag again for the next tick and is not lost.
    if (repaintPending.exchange(false, std::memory_order_acq_rel))
        view->repaint();
}

void MultibandCompressorBandContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    view->colour = colour;
}

void MultibandCompressorBandContainer::setInactive(bool flag)
{
    inactive = flag;
    styleDirty = true;
    view->inactive = flag;
}

void MultibandCompressorBandContainer::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

void MultibandCompressorBandContainer::mouseDown(const juce::MouseEvent& e)
{
    // Only a right press opens the control editor, and only when a delegate is set.
    if (!e.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    // Only the two thresholds are offered, even when four parameters are kept.
    for (std::size_t i = 0; i < 2; ++i)
        if (parameters[i] != nullptr)
            entries.push_back(ControlEditorEntry::create(juce::String(camelCaseToTitle(parameters[i]->name)), parameters[i]));
    sendControlEditorRequest(e, std::move(entries));
}
