/*
 * Tracks held MIDI notes in arrival order, together with a bitset of their numbers, and handles
 * the sustain pedal. A note-off while the pedal is down only marks the note as sustained; lifting
 * the pedal releases every marked note. Each note-on computes its key position and priority
 * through shapeCurve, using curve amounts the owner links in by pointer.
 */
#include "engine/dsp/NotesState.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Shared by every NotesState instance, so sequence numbers order notes across all of them.
std::atomic<std::uint64_t> noteSequence { 0 };
constexpr std::size_t kNoteCount = 128;
}  // namespace

float shapeCurve(float x, float amount) noexcept
{
    if (amount == 0.0f)
        return x;
    const float denominator = amount - 2.0f * std::fabs(x) * amount + 1.0f;
    if (denominator == 0.0f)
        return x;  // the curve's pole: keep the input rather than divide by zero
    // With x 0.5 and amount 0.5 the denominator is 0.5 - 0.5 + 1 = 1, so the result is 0.25.
    return (x - x * amount) / denominator;
}

NotesState::NotesState() { heldNotes.reserve(kNoteCount); }

void NotesState::noteOn(std::int32_t note, std::int32_t velocity, std::int32_t channel)
{
    if (!NoteNumberSet::isNote(note))
        return;
    // A retriggered note loses its old entry and goes to the back of the list as the newest note.
    std::erase_if(heldNotes, [note](const HeldNote& held) { return held.note == note; });
    HeldNote entry;
    entry.note = note;
    entry.velocity = std::clamp(velocity, 1, 127);
    entry.channel = std::clamp(channel, 0, 15);
    // Note 60 gives 0, note 120 gives 1 and note 0 gives -1, before shaping.
    entry.keyPosition = shapeCurve(static_cast<float>(note - 60) / 60.0f, keyCurve != nullptr ? *keyCurve : 0.0f);
    entry.priority = priorityFunction
                         ? shapeCurve(priorityFunction(static_cast<std::int32_t>(heldNotes.size())),
                                      priorityCurve != nullptr ? *priorityCurve : 0.0f)
                         : 0.0f;
    // Adding one means the first note gets 1, so no held note ever has sequence 0.
    entry.sequence = noteSequence.fetch_add(1, std::memory_order_relaxed) + 1;
    heldNotes.push_back(entry);  // capacity reserved: one entry per note number at most
    heldNoteNumbers.insert(note);
    changed = true;
}

void NotesState::release(std::int32_t note)
{
    const auto first = std::find_if(heldNotes.begin(), heldNotes.end(),
                                    [note](const HeldNote& held) { return held.note == note; });
    if (first != heldNotes.end())
    {
        const HeldNote removed = *first;
        std::erase_if(heldNotes, [note](const HeldNote& held) { return held.note == note; });
        // lastNote and lastChannel change only when the last held note is released.
        if (heldNotes.empty())
        {
            lastNote = removed.note;
            lastChannel = removed.channel;
        }
    }
    // The number is cleared even when no entry was found.
    heldNoteNumbers.erase(note);
    changed = true;
}

void NotesState::noteOff(std::int32_t note)
{
    if (!NoteNumberSet::isNote(note))
        return;
    if (!sustain)
    {
        release(note);
        return;
    }
    for (HeldNote& held : heldNotes)
        if (held.note == note)
            held.sustained = true;
}

void NotesState::setSustain(bool down)
{
    sustain = down;
    if (down)
        return;
    // Release in list order; releasing shrinks the list, so look for the next one again.
    for (;;)
    {
        const auto next = std::find_if(heldNotes.begin(), heldNotes.end(),
                                       [](const HeldNote& held) { return held.sustained; });
        if (next == heldNotes.end())
            break;
        release(next->note);
    }
}

void NotesState::clear()
{
    // lastNote, lastChannel and the pedal state are left as they were.
    heldNotes.clear();
    heldNoteNumbers.clear();
    changed = true;
}
