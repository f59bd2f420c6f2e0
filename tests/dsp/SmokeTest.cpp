/*
 * Pins the row length constant kMaxRowLength to 4096 samples.
 */
#include <gtest/gtest.h>

#include "engine/dsp/DspConstants.h"

TEST(Smoke, RowLength) { EXPECT_EQ(kMaxRowLength, 4096u); }
