/*
 * Checks when MultibandCompressorBand::startChannels reuses the DoubleCompressorParameters record
 * it built on an earlier call. Each step rewrites the below-threshold row and value, sets
 * lookAheadSamples, then calls startChannels with a length and a revision. The record's below
 * threshold shows whether the record was rebuilt. It is kept only when the revision, length and
 * look-ahead all repeat with a nonzero revision. A rebuilt below threshold above -20 dB comes back
 * as -20.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/BufferArray.h"
#include "engine/dsp/multiband/MultibandCompressorBand.h"
#include "tests/dsp/blocks/SignalTestHelpers.h"

using namespace signaltest;

TEST(MultibandCompressorBand, CompressorRecordIsKeptOnlyWhileItsRevisionLengthAndLookAheadHold)
{
    BufferArray<float> scratch(DoubleCompressor::scratchRowCount, kMaxRowLength);
    MultibandCompressorBand band(scratch.buffers());
    band.prepare(1, 48000.0);
    std::vector<float> above(64, -20.0f), below(64, 0.0f), audio(64, 0.0f);
    float* rows[] = { audio.data() };
    MultibandCompressorBandParameters p;
    p.aboveThreshold = { -20.0f, above.data(), false };
    p.belowThreshold = { 0.0f, below.data(), false };

    struct Step
    {
        std::uint64_t revision;
        std::size_t length;
        std::int32_t lookAhead;
        float belowDb;          // written into the below threshold's row before the call
        float expectedBelowDb;  // the record's (capped at the above threshold)
    };
    // In step two, -10 is written but the record still reads -30, which is how reuse shows. Steps
    // three and five ask for -10 and -5 and get the -20 cap. The two revision-0 steps both pick up
    // their new rows.
    const Step steps[] = {
        { 1, 64, 0, -30.0f, -30.0f },
        { 1, 64, 0, -10.0f, -30.0f }, // the same revision promises the same rows: kept
        { 2, 64, 0, -10.0f, -20.0f }, // a new revision
        { 2, 64, 96, -25.0f, -25.0f }, // another look-ahead
        { 2, 32, 96, -5.0f, -20.0f },  // another length
        { 0, 32, 96, -40.0f, -40.0f }, // 0 promises nothing
        { 0, 32, 96, -35.0f, -35.0f },
    };
    for (const Step& s : steps)
    {
        std::fill(below.begin(), below.end(), s.belowDb);
        p.belowThreshold.value = s.belowDb;
        band.lookAheadSamples = s.lookAhead;
        const DoubleCompressorParameters* record = band.startChannels(rows, s.length, p, constant(0.0f), s.revision);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->belowThreshold.value, s.expectedBelowDb) << s.revision << " " << s.belowDb;
        EXPECT_EQ(record->lookAheadSamples, s.lookAhead);
    }
}
