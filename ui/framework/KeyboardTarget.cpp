/*
 * Tracks which keyboard target holds the focus, undoing hand-backs to a target the user did not
 * choose. Also picks a default focus component only when the preferred one can be reached.
 */
#include "ui/framework/KeyboardTarget.h"

namespace
{
// Keyboard focus is one for all windows of a JUCE instance, and so is its holder.
juce::WeakReference<juce::Component>& currentHolder()
{
    static juce::WeakReference<juce::Component> holder;
    return holder;
}
} // namespace

void KeyboardTargets::gained(juce::Component& target)
{
    auto& holding = currentHolder();
    auto* previous = holding.get();
    // The previous holder keeps the keyboard only if the grab actually succeeds; otherwise the new
    // target becomes the holder.
    if (previous != nullptr && previous != &target && previous->isShowing() && previous->getWantsKeyboardFocus())
    {
        previous->grabKeyboardFocus();
        if (previous->hasKeyboardFocus(false))
            return;
    }
    holding = &target;
}

void KeyboardTargets::lost(juce::Component& target)
{
    // Only the current holder clears the record, so a late loss from an earlier target cannot
    // erase a newer holder.
    if (currentHolder().get() == &target)
        currentHolder() = nullptr;
}

juce::Component* KeyboardTargets::holder() { return currentHolder().get(); }

juce::Component* PreferredFocusTraverser::getDefaultComponent(juce::Component* parent)
{
    if (preferred == nullptr || parent == nullptr || !parent->isParentOf(preferred) || !preferred->getWantsKeyboardFocus())
        return nullptr;
    // Every component from preferred up to, but not including, parent must be visible and enabled.
    for (auto* c = preferred.getComponent(); c != parent; c = c->getParentComponent())
        if (!c->isVisible() || !c->isEnabled())
            return nullptr;
    return preferred;
}
