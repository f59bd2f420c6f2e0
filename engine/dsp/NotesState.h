#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

struct HeldNote
{
    std::int32_t note = 0;
    std::int32_t velocity = 1;     // 1..127
    std::int32_t channel = 0;      // 0..15
    float keyPosition = 0.0f;      // (note - 60) / 60, shaped by the key curve
    float priority = 0.0f;
    std::int32_t reserved = 0;
    std::uint64_t sequence = 0;    // grows with every note-on, process-wide
    bool sustained = false;        // released while the pedal was down
};

// Set of MIDI note numbers 0..127 without allocation.
class NoteNumberSet
{
public:
    bool contains(std::int32_t note) const noexcept { return isNote(note) && bits.test(static_cast<std::size_t>(note)); }
    void insert(std::int32_t note) noexcept { if (isNote(note)) bits.set(static_cast<std::size_t>(note)); }
    void erase(std::int32_t note) noexcept { if (isNote(note)) bits.reset(static_cast<std::size_t>(note)); }
    void clear() noexcept { bits.reset(); }
    std::size_t size() const noexcept { return bits.count(); }
    bool empty() const noexcept { return bits.none(); }

    static bool isNote(std::int32_t note) noexcept { return note >= 0 && note < 128; }

private:
    std::bitset<128> bits;
};

// Shapes x by amount k: k = 0 keeps x.
float shapeCurve(float x, float amount) noexcept;

// Held notes with sustain-pedal handling. Audio thread only; never allocates after
// construction (at most one entry per note number).
class NotesState
{
public:
    NotesState();
    virtual ~NotesState() = default;
    virtual void clearChanged() { changed = false; }

    // Notes outside 0..127 are ignored.
    void noteOn(std::int32_t note, std::int32_t velocity, std::int32_t channel);
    void noteOff(std::int32_t note);
    void setSustain(bool down);
    void clear();

    std::int32_t lastNote = 60;
    std::int32_t lastChannel = 0;
    bool sustain = false;
    const float* keyCurve = nullptr;       // not owned
    const float* priorityCurve = nullptr;  // not owned
    std::function<float(std::int32_t heldCount)> priorityFunction;
    std::vector<HeldNote> heldNotes;       // oldest first
    NoteNumberSet heldNoteNumbers;
    bool changed = false;

private:
    void release(std::int32_t note);
};
