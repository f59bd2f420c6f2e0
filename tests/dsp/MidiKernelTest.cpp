/*
 * Exercises the MIDI handling of MidiKernel through a test subclass that counts its callbacks. Raw
 * status and data bytes go in through handleMidiMessage, and the tests then check the held-note
 * list, the controller fields and the callback counts left behind. CountingMidiKernel.send is the
 * route most tests use to inject a message. heldNotes reads back note numbers in list order, so
 * ordering rules can be compared as plain vectors. Each test builds a fresh kernel, so no state
 * carries between tests; the last test feeds byte streams into a FilterDSPKernel subclass and
 * checks that the fields it inspects stay zero or empty.
 */
#include <gtest/gtest.h>

#include "engine/dsp/FilterDSPKernel.h"

#include <array>
#include <vector>

namespace
{
// Each hook is overridden with a counter or recorder, so the tests can see which callbacks
// handleMidiMessage and process fire, and with which time value.
class CountingMidiKernel : public MidiKernel
{
public:
    void reset(std::uint64_t, std::uint64_t, std::int32_t) override { ++resets; }
    void parameterChanged(std::int32_t, float) override {}
    void onNoteOn(std::int64_t timeValue) override { noteOnTimes.push_back(timeValue); }
    void onNoteOff(std::int64_t) override { ++noteOffs; }
    void onMidiBlock() override { ++midiBlocks; }

    // Copies the brace list into a vector so handleMidiMessage gets a contiguous byte pointer and
    // its length; the time value defaults to 0 and the last argument is always 0.
    void send(std::initializer_list<std::uint8_t> bytes, std::int64_t timeValue = 0)
    {
        const std::vector<std::uint8_t> message(bytes);
        handleMidiMessage(message.data(), static_cast<std::int32_t>(message.size()), timeValue, 0);
    }

    // Flattens the held-note list to note numbers in list order, which is what the
    // replace-and-move checks compare.
    std::vector<int> heldNotes() const
    {
        std::vector<int> out;
        for (const HeldNote& held : notes.heldNotes)
            out.push_back(held.note);
        return out;
    }

    int resets = 0;
    int noteOffs = 0;
    int midiBlocks = 0;
    std::vector<std::int64_t> noteOnTimes;
};

// Implements only the two hooks the tests need, so a FilterDSPKernel can be built and fed MIDI
// directly.
class NoMidiKernel : public FilterDSPKernel
{
public:
    void reset(std::uint64_t, std::uint64_t, std::int32_t) override {}
    void parameterChanged(std::int32_t, float) override {}
};
}  // namespace

TEST(MidiKernel, NotesAreHeldReplacedAndReleased)
{
    CountingMidiKernel kernel;
    // The low nibble of the status byte picks the channel: 0x90 is index 0 and 0x91 is index 1, as
    // the channel check below confirms. The 1234 time value must reach onNoteOn unchanged.
    kernel.send({ 0x90, 60, 100 }, 1234);
    kernel.send({ 0x91, 64, 90 });
    kernel.send({ 0x90, 60, 80 });  // a held note again: moves to the end
    EXPECT_EQ(kernel.heldNotes(), (std::vector<int> { 64, 60 }));
    EXPECT_EQ(kernel.notes.heldNotes.back().velocity, 80);
    EXPECT_EQ(kernel.notes.heldNotes.front().channel, 1);
    // Re-striking note 60 gives it a newer sequence number than note 64, so sequence order matches
    // list order.
    EXPECT_GT(kernel.notes.heldNotes.back().sequence, kernel.notes.heldNotes.front().sequence);
    EXPECT_EQ(kernel.noteOnTimes.front(), 1234);

    kernel.send({ 0x90, 64, 0 });  // velocity 0 is a note-off
    EXPECT_EQ(kernel.heldNotes(), (std::vector<int> { 60 }));
    EXPECT_FALSE(kernel.notes.heldNoteNumbers.contains(64));
    EXPECT_EQ(kernel.noteOffs, 1);
    EXPECT_EQ(kernel.notes.lastNote, 60) << "untouched until the list empties";

    kernel.send({ 0x80, 60, 127 });
    EXPECT_TRUE(kernel.notes.heldNotes.empty());
    // Once the list empties, lastNote and lastChannel record the note just released, which is 60
    // on channel index 0 from the 0x80 status.
    EXPECT_EQ(kernel.notes.lastNote, 60);
    EXPECT_EQ(kernel.notes.lastChannel, 0);
    // A release velocity of 127 is stored as 127/127 = 1.0.
    EXPECT_FLOAT_EQ(kernel.releaseVelocity[0], 1.0f);
}

TEST(MidiKernel, SustainPedalKeepsReleasedNotesUntilLifted)
{
    CountingMidiKernel kernel;
    kernel.send({ 0x92, 50, 100 });
    kernel.send({ 0x90, 55, 100 });
    kernel.send({ 0xB0, 64, 127 });
    // With the pedal down (controller 64 at 127), both note-offs leave their notes in the list,
    // marked sustained, still in heldNoteNumbers and in their original order.
    kernel.send({ 0x82, 50, 0 });
    kernel.send({ 0x80, 55, 0 });
    ASSERT_EQ(kernel.heldNotes(), (std::vector<int> { 50, 55 }));
    EXPECT_TRUE(kernel.notes.heldNotes[0].sustained);
    EXPECT_TRUE(kernel.notes.heldNoteNumbers.contains(50));

    // Lifting the pedal drops every sustained note at once; lastNote then reads 55, the last entry
    // the list held.
    kernel.send({ 0xB0, 64, 0 });
    EXPECT_TRUE(kernel.notes.heldNotes.empty());
    EXPECT_TRUE(kernel.notes.heldNoteNumbers.empty());
    EXPECT_EQ(kernel.notes.lastNote, 55);
    EXPECT_FALSE(kernel.notes.sustain);
}

TEST(MidiKernel, BendsPressureAndControllers)
{
    const struct
    {
        const char* label;
        std::array<std::uint8_t, 3> message;
        // A pointer to member lets one loop check a different float field for each case.
        float CountingMidiKernel::*field;
        float expected;
    } scalarCases[] = {
        { "bend channel 1 low", { 0xE0, 0, 0 }, &MidiKernel::pitchBend, -1.0f },
        { "bend channel 1 centre", { 0xE0, 0, 64 }, &MidiKernel::pitchBend, 0.0f },
        { "bend channel 1 high", { 0xE0, 127, 127 }, &MidiKernel::pitchBend, 1.0f },
        { "mod wheel", { 0xB0, 1, 127 }, &MidiKernel::modWheel, 1.0f },
        { "controller 113", { 0xB3, 113, 0 }, &MidiKernel::controller113, -1.0f },
        { "controller 114", { 0xB0, 114, 127 }, &MidiKernel::controller114, 1.0f },
    };
    // Each case gets a fresh kernel, so one controller's value cannot leak into the next check.
    for (const auto& c : scalarCases)
    {
        CountingMidiKernel kernel;
        kernel.send({ c.message[0], c.message[1], c.message[2] });
        EXPECT_FLOAT_EQ(kernel.*c.field, c.expected) << c.label;
    }

    const struct
    {
        std::uint8_t lsb, msb;
        float semitones;
    } bendCases[] = { { 0, 64, 0.0f }, { 127, 127, 47.994141f }, { 0, 0, -48.0f } };
    // The two data bytes form a 14-bit value, lsb + 128·msb, centred on 8192 and scaled to ±48
    // semitones. For example, 0/64 gives 8192 and 0; 127/127 gives 16383 and 8191/8192 × 48 ≈
    // 47.994141; 0/0 gives −48.
    for (const auto& c : bendCases)
    {
        CountingMidiKernel kernel;
        kernel.send({ 0xE1, c.lsb, c.msb });
        EXPECT_NEAR(kernel.channelPitchBend[1], c.semitones, 1e-4f) << int(c.msb);
        // Per-channel bend on channel index 1 leaves the global pitchBend at zero.
        EXPECT_EQ(kernel.pitchBend, 0.0f);
    }

    CountingMidiKernel kernel;
    kernel.send({ 0xD3, 64 });
    // Channel pressure is squared after normalising, so 64 gives (64/127)² ≈ 0.254.
    EXPECT_FLOAT_EQ(kernel.channelPressure[3], (64.0f / 127.0f) * (64.0f / 127.0f));
    kernel.send({ 0xB2, 75, 127 });
    EXPECT_EQ(kernel.channelController75[2], 0.0f) << "slide needs a held note on the channel";
    kernel.send({ 0x92, 60, 100 });
    kernel.send({ 0xB2, 75, 127 });
    EXPECT_FLOAT_EQ(kernel.channelController75[2], 1.0f);

    // In relative mode the expected timbre is the change from 100 to 127, that is 27/127 × 2 ≈
    // 0.425, not the absolute controller position.
    kernel.relativeTimbre = true;
    kernel.send({ 0xB2, 74, 100 });
    kernel.send({ 0x92, 61, 100 });
    kernel.send({ 0xB2, 74, 127 });
    EXPECT_FLOAT_EQ(kernel.channelTimbre[2], (27.0f / 127.0f) * 2.0f);
}

TEST(MidiKernel, MalformedMessagesAreIgnored)
{
    CountingMidiKernel kernel;
    const std::vector<std::vector<std::uint8_t>> messages = {
        { 0x90, 60 },          // too short for a note-on
        { 0x90, 200, 100 },    // data byte 128 or more
        { 0x90, 60, 128 },
        { 0xE0, 0 },
        { 0x3C, 60, 100 },     // no status byte
        { 0xF0, 1, 2 },        // system messages are not handled
        {},
    };
    // These calls go straight to handleMidiMessage rather than through send, so the empty vector
    // passes a size of 0. The nullptr call then checks that a null buffer with a nonzero length is
    // dropped as well.
    for (const auto& message : messages)
        kernel.handleMidiMessage(message.data(), static_cast<std::int32_t>(message.size()), 0, 0);
    kernel.handleMidiMessage(nullptr, 3, 0, 0);
    EXPECT_TRUE(kernel.notes.heldNotes.empty());
    EXPECT_EQ(kernel.pitchBend, 0.0f);
    // midiChanged staying false shows that none of the rejected messages counted as a MIDI change.
    EXPECT_FALSE(kernel.midiChanged);
}

TEST(MidiKernel, VelocityCurveKeepsVelocityAtLeastOne)
{
    CountingMidiKernel kernel;
    kernel.velocityCurveAmount = 0.9f;
    kernel.send({ 0x90, 60, 1 });
    kernel.send({ 0x90, 61, 127 });
    // Even with a strong curve amount the extremes stay put: velocity 1 is kept at 1 rather than
    // shaped to 0, and 127 stays 127.
    EXPECT_EQ(kernel.notes.heldNotes[0].velocity, 1);
    EXPECT_EQ(kernel.notes.heldNotes[1].velocity, 127);
    // A curve amount of 0 is the identity, so 0.5 maps to 0.5.
    EXPECT_EQ(shapeCurve(0.5f, 0.0f), 0.5f);
    EXPECT_EQ(shapeCurve(0.0f, -1.0f), 0.0f) << "the curve's pole gives no NaN";
}

TEST(MidiKernel, ProcessClearsOutputsAndReportsMidiOncePerBlock)
{
    CountingMidiKernel kernel;
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    std::array<float*, 2> channels { left.data(), right.data() };
    kernel.outputChannels = channels.data();
    kernel.send({ 0x90, 60, 100 });

    // The asserted boundaries show that each call clears 32 frames from frame 16. Frames 16 to 47
    // become 0 in both channels, while frames 15 and 48 keep their 1.0.
    kernel.process(32, 16, 1);
    EXPECT_EQ(kernel.midiBlocks, 0) << "only bus 0 reports";
    kernel.process(32, 16, 0);
    // A second bus-0 block with no new message does not call onMidiBlock again, so one note-on
    // yields one report.
    kernel.process(32, 16, 0);
    EXPECT_EQ(kernel.midiBlocks, 1);
    EXPECT_EQ(left[15], 1.0f);
    EXPECT_EQ(left[16], 0.0f);
    EXPECT_EQ(right[47], 0.0f);
    EXPECT_EQ(right[48], 1.0f);

    // resetNotes empties the held list, calls reset once and sets midiChanged.
    kernel.resetNotes();
    EXPECT_TRUE(kernel.notes.heldNotes.empty());
    EXPECT_EQ(kernel.resets, 1);
    EXPECT_TRUE(kernel.midiChanged);
}

TEST(FilterDSPKernel, IgnoresEveryMidiMessage)
{
    NoMidiKernel kernel;
    const std::vector<std::vector<std::uint8_t>> messages = {
        { 0x90, 60, 100 }, { 0xB0, 64, 127 }, { 0xE0, 0, 0 }, { 0xB0, 1, 127 }, { 0xD0, 100 }, { 0xB0, 74, 127 }
    };
    for (const auto& message : messages)
        kernel.handleMidiMessage(message.data(), static_cast<std::int32_t>(message.size()), 0, 0);
    // prepare runs after the messages; afterwards isMidiEnabled is false and every checked MIDI
    // field is still at its zero or empty start.
    kernel.prepare();
    EXPECT_FALSE(kernel.isMidiEnabled());
    EXPECT_TRUE(kernel.notes.heldNotes.empty());
    EXPECT_FALSE(kernel.notes.sustain);
    EXPECT_FALSE(kernel.notes.changed);
    EXPECT_FALSE(kernel.midiChanged);
    EXPECT_EQ(kernel.pitchBend, 0.0f);
    EXPECT_EQ(kernel.modWheel, 0.0f);
    EXPECT_EQ(kernel.channelPressure[0], 0.0f);
    EXPECT_EQ(kernel.currentTimbre[0], 0.0f);
}
