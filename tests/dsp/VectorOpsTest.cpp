/*
 * Checks VectorOps against ScalarVectorOps, the scalar reference, for every row operation. opCases
 * wraps each operation in one RowRoutine signature with its allowed ulp error and input ranges.
 * The parameterised tests run both implementations over rows of several lengths and start offsets,
 * with and without special values. They compare the outputs element by element, check that nothing
 * outside the row is written, and check that in-place calls match the out-of-place reference.
 * Further tests pin results fixed by definition (special inputs, pow cases, NaN and signed-zero
 * order in comparisons and row extremes), biquad output and state, and the several-row exp and
 * log10 forms.
 */
#include <gtest/gtest.h>

#include "engine/dsp/vector/VectorOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Below the smallest normal float, so it is a subnormal.
constexpr float kDenormal = 1.0e-40f;

// Distance in representable floats; ±0 count as equal, two NaNs as equal,
// NaN against a number as infinitely far.
std::int64_t ulpDistance(float a, float b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    if (a == b) return 0;
    // Infinity against any other value counts as infinitely far, even against the largest finite
    // float next to it.
    if (std::isinf(a) || std::isinf(b)) return INT64_MAX;
    // Maps bits to an integer that grows with the value. Non-negative floats keep their pattern,
    // and negative ones become the negative of their magnitude bits. So +0 and −0 both map to 0,
    // and neighbouring floats differ by 1; 1.0f (0x3f800000) and the next float up differ by 1.
    const auto ordered = [](float x) {
        const auto bits = static_cast<std::int64_t>(std::bit_cast<std::int32_t>(x));
        return bits < 0 ? -(bits & 0x7fffffff) : bits;
    };
    // Both mapped values lie within about ±2^31, so the int64 difference cannot overflow.
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Exact: same bits, zero signs included; any NaN matches any NaN (payloads are free).
bool sameValue(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool withinUlps(float actual, float expected, std::int64_t maxUlps)
{
    // maxUlps 0 demands identical bits, so +0 against −0 fails there even though ulpDistance
    // counts them equal.
    return maxUlps == 0 ? sameValue(actual, expected) : ulpDistance(actual, expected) <= maxUlps;
}

// Input range for one source row. low must be positive when logarithmic, since makeRow takes log10
// of both ends.
struct ValueRange
{
    float low = -1000.0f, high = 1000.0f;
    bool logarithmic = false; // magnitudes spread evenly over decades, positive only
};

// Every operation under test behind one signature: two source rows, a destination row
// and, for the routines taking a constant, b[0] as that constant. Reductions write
// their result to dst[0].
using RowRoutine = void (*)(const float* a, const float* b, float* dst, std::size_t n);

// The shape decides which rows get special values, how many outputs are compared, and whether the
// in-place test applies.
enum class Shape
{
    generator, // fill, slope: no source row
    unary,
    binary,
    withConstant, // source row a, constant b[0]
    reduction,
};

struct OpCase
{
    const char* name;
    Shape shape;
    // The VectorOps call, wrapped to RowRoutine.
    RowRoutine fast;
    // The same call made on ScalarVectorOps.
    RowRoutine reference;
    std::int64_t maxUlps; // 0: bit-exact
    ValueRange a;
    ValueRange b;
};

// Lets gtest print a case by its name in messages instead of dumping its bytes.
void PrintTo(const OpCase& c, std::ostream* os)
{
    *os << c.name;
}

// Instantiates a generic lambda (auto ops, a, b, dst, n) for both implementations.
template <typename Call>
OpCase op(const char* name, Shape shape, Call, std::int64_t maxUlps, ValueRange a = {}, ValueRange b = {})
{
    // Call is a captureless lambda type, so it can be default-constructed inside the two
    // captureless lambdas here. Those lambdas convert to plain function pointers. The one body is
    // instantiated with VectorOps and with ScalarVectorOps as ops.
    return { name,
             shape,
             [](const float* x, const float* y, float* d, std::size_t n) { Call {}(VectorOps {}, x, y, d, n); },
             [](const float* x, const float* y, float* d, std::size_t n) { Call {}(ScalarVectorOps {}, x, y, d, n); },
             maxUlps,
             a,
             b };
}

// Builds the generic lambda that op expects. Ops names the implementation type so the expression
// can call its static members, and the void casts quiet unused-parameter warnings for routines
// that ignore a, b or n.
#define ROUTINE(expression) [](auto ops, const float* a, const float* b, float* d, std::size_t n) { \
    using Ops = decltype(ops);                                                                          \
    (void) a, (void) b, (void) n;                                                                       \
    expression;                                                                                         \
}

// Allowed error against the scalar reference: arithmetic, comparisons and thresholds
// are exact; the libmvec functions may differ from glibc's scalar ones by 4 ulp, the
// bound libmvec documents. Largest differences seen over 4M samples per function:
// exp 3, ln 4, log10 2, power 1, tanh 2, sin 2, cos 2, atan 2.
const std::vector<OpCase>& opCases()
{
    // Built once on first use; both parameterised suites and inPlaceCases draw from this one
    // vector.
    static const std::vector<OpCase> cases {
        op("fill", Shape::generator, ROUTINE(Ops::fill(d, b[0], n)), 0),
        op("slope", Shape::generator, ROUTINE(Ops::slope(d, a[0], b[0] * 0.01f, n)), 0),
        op("copy", Shape::unary, ROUTINE(Ops::copy(a, d, n)), 0),
        op("add", Shape::binary, ROUTINE(Ops::add(a, b, d, n)), 0),
        op("addConstant", Shape::withConstant, ROUTINE(Ops::addConstant(a, b[0], d, n)), 0),
        op("subtract", Shape::binary, ROUTINE(Ops::subtract(a, b, d, n)), 0),
        op("subtractConstant", Shape::withConstant, ROUTINE(Ops::subtractConstant(a, b[0], d, n)), 0),
        op("multiply", Shape::binary, ROUTINE(Ops::multiply(a, b, d, n)), 0),
        op("multiplyConstant", Shape::withConstant, ROUTINE(Ops::multiplyConstant(a, b[0], d, n)), 0),
        op("divide", Shape::binary, ROUTINE(Ops::divide(a, b, d, n)), 0),
        op("divideConstant", Shape::withConstant, ROUTINE(Ops::divideConstant(a, b[0], d, n)), 0),
        op("constantDivide", Shape::withConstant, ROUTINE(Ops::constantDivide(b[0], a, d, n)), 0),
        op("minimum", Shape::binary, ROUTINE(Ops::minimum(a, b, d, n)), 0),
        op("maximum", Shape::binary, ROUTINE(Ops::maximum(a, b, d, n)), 0),
        op("minimumOf", Shape::reduction, ROUTINE(if (n > 0) d[0] = Ops::minimumOf(a, n)), 0),
        op("maximumOf", Shape::reduction, ROUTINE(if (n > 0) d[0] = Ops::maximumOf(a, n)), 0),
        op("peakMagnitude", Shape::reduction, ROUTINE(if (n > 0) d[0] = Ops::peakMagnitude(a, n)), 0),
        op("peakMagnitudeOfPair", Shape::reduction, ROUTINE(if (n > 0) d[0] = Ops::peakMagnitude(a, b, n)), 0),
        op("abs", Shape::unary, ROUTINE(Ops::abs(a, d, n)), 0),
        op("square", Shape::unary, ROUTINE(Ops::square(a, d, n)), 0),
        op("thresholdBelow", Shape::withConstant, ROUTINE(Ops::thresholdBelow(a, b[0], d, n)), 0),
        op("thresholdAbove", Shape::withConstant, ROUTINE(Ops::thresholdAbove(a, b[0], d, n)), 0),
        op("exp", Shape::unary, ROUTINE(Ops::exp(a, d, n)), 4, { -100.0f, 90.0f }),
        op("ln", Shape::unary, ROUTINE(Ops::ln(a, d, n)), 4, { 1.0e-38f, 1.0e38f, true }),
        op("log10", Shape::unary, ROUTINE(Ops::log10(a, d, n)), 4, { 1.0e-38f, 1.0e38f, true }),
        op("power", Shape::binary, ROUTINE(Ops::power(a, b, d, n)), 4, { 1.0e-3f, 1.0e3f, true }, { -12.0f, 12.0f }),
        op("powerConstant", Shape::withConstant, ROUTINE(Ops::powerConstant(a, b[0], d, n)), 4,
           { 1.0e-3f, 1.0e3f, true }, { -12.0f, 12.0f }),
        op("tanh", Shape::unary, ROUTINE(Ops::tanh(a, d, n)), 4, { -12.0f, 12.0f }),
        op("sin", Shape::unary, ROUTINE(Ops::sin(a, d, n)), 4, { -200.0f, 200.0f }),
        op("cos", Shape::unary, ROUTINE(Ops::cos(a, d, n)), 4, { -200.0f, 200.0f }),
        op("atan", Shape::unary, ROUTINE(Ops::atan(a, d, n)), 4, { -1.0e4f, 1.0e4f }),
    };
    return cases;
}

#undef ROUTINE

// Values that every row also carries (from index 5 on, every 13th element), so that
// special values pass through the vector bodies and not only through loop tails.
const float kSpecials[] = { 0.0f, -0.0f, kInf, -kInf, kNaN, kDenormal, -kDenormal,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::min(), 1.0f, -1.0f };

// The same range, size and seed give the same row. Specials start at kSpecials[seed % 11] and go
// on from there. With seed 3, index 5 gets −infinity and index 18 gets NaN.
std::vector<float> makeRow(const ValueRange& range, std::size_t size, std::uint32_t seed, bool withSpecials)
{
    std::mt19937 random(seed);
    std::vector<float> row(size);
    for (float& v : row)
    {
        if (range.logarithmic)
        {
            std::uniform_real_distribution<float> decades(std::log10(range.low), std::log10(range.high));
            v = std::pow(10.0f, decades(random));
        }
        else
        {
            std::uniform_real_distribution<float> linear(range.low, range.high);
            v = linear(random);
        }
    }
    if (withSpecials)
        for (std::size_t i = 5, k = seed; i < size; i += 13, ++k)
            row[i] = kSpecials[k % std::size(kSpecials)];
    return row;
}

std::string describe(float value)
{
    char text[48];
    // Nine significant digits are enough to tell any two floats apart; the hex bits then show sign
    // and NaN payload too.
    std::snprintf(text, sizeof text, "%.9g (0x%08x)", static_cast<double>(value), std::bit_cast<std::uint32_t>(value));
    return text;
}

// Compares fast against reference outputs element by element; reports the first miss.
::testing::AssertionResult rowsAgree(const float* actual, const float* expected, std::size_t n, std::int64_t maxUlps,
                                     const float* a, const float* b)
{
    // a and b are printed at the failing index, so callers must pass input rows at least n long.
    for (std::size_t i = 0; i < n; ++i)
        if (!withinUlps(actual[i], expected[i], maxUlps))
            return ::testing::AssertionFailure()
                   << "at " << i << ": got " << describe(actual[i]) << ", reference " << describe(expected[i])
                   << ", a = " << describe(a[i]) << ", b = " << describe(b[i]);
    return ::testing::AssertionSuccess();
}

class VectorOpsAgainstReference : public ::testing::TestWithParam<OpCase>
{
protected:
    // A reduction writes one value, or none for an empty row.
    static std::size_t outputLength(const OpCase& c, std::size_t n) { return c.shape == Shape::reduction ? (n > 0 ? 1 : 0) : n; }
};

// Lengths with the unaligned start offsets (in floats) they are tried with.
struct RowLayout
{
    std::size_t length;
    std::size_t offset;
};

// Lengths cover an empty row, one element, short rows, 64, and 4095 and 4096 near kMaxRowLength.
// Offsets of 1 and 3 floats move the start off the allocation's own start.
const RowLayout kLayouts[] = { { 0, 0 }, { 1, 0 }, { 7, 0 }, { 7, 3 }, { 64, 0 }, { 64, 1 }, { 4095, 0 }, { 4096, 0 }, { 4096, 1 } };

TEST_P(VectorOpsAgainstReference, MatchesOverLengthsOffsetsAndSpecialValues)
{
    const OpCase& c = GetParam();
    // The seed moves on for every layout and special setting, so each pass gets fresh rows, yet
    // every run sees the same ones.
    std::uint32_t seed = 1;
    for (const RowLayout layout : kLayouts)
        for (const bool withSpecials : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << "length " << layout.length << ", offset " << layout.offset
                                              << (withSpecials ? ", with special values" : ""));
            // The spare float past the row also serves as a sentinel, checked by the loop below.
            const std::size_t size = layout.offset + layout.length + 1; // b[0] always exists
            const auto aRow = makeRow(c.a, size, seed++, withSpecials);
            // b carries special values only for shapes that read it as a whole row;
            // constant-taking cases read just b[0].
            const auto bRow = makeRow(c.b, size, seed++, withSpecials && (c.shape == Shape::binary || c.shape == Shape::reduction));
            const float* a = aRow.data() + layout.offset;
            const float* b = bRow.data() + layout.offset;
            // −7 marks memory the routine must not touch; each element outside the written span
            // must still hold it afterwards.
            std::vector<float> fast(size, -7.0f), reference(size, -7.0f);

            c.fast(a, b, fast.data() + layout.offset, layout.length);
            c.reference(a, b, reference.data() + layout.offset, layout.length);
            const std::size_t written = outputLength(c, layout.length);
            EXPECT_TRUE(rowsAgree(fast.data() + layout.offset, reference.data() + layout.offset, written, c.maxUlps, a, b));
            // Nothing written outside the row.
            for (std::size_t i = 0; i < size; ++i)
            {
                // Only the fast output is checked for stray writes.
                if (i < layout.offset || i >= layout.offset + written) { EXPECT_EQ(fast[i], -7.0f) << "at " << i; }
            }
        }
}

// Operations whose destination can also be a source row.
std::vector<OpCase> inPlaceCases()
{
    // Generators and reductions are left out; every other case writes n values over a source row
    // of n.
    std::vector<OpCase> cases;
    for (const OpCase& c : opCases())
        if (c.shape != Shape::generator && c.shape != Shape::reduction) cases.push_back(c);
    return cases;
}

class VectorOpsInPlace : public ::testing::TestWithParam<OpCase>
{
};

TEST_P(VectorOpsInPlace, MatchesOutOfPlaceReference)
{
    const OpCase& c = GetParam();

    for (const RowLayout layout : kLayouts)
    {
        SCOPED_TRACE(::testing::Message() << "length " << layout.length << ", offset " << layout.offset);
        const std::size_t size = layout.offset + layout.length + 1;
        // Fixed seeds: a always carries specials, and b carries them only for binary cases.
        const auto aRow = makeRow(c.a, size, 100, true);
        const auto bRow = makeRow(c.b, size, 200, c.shape == Shape::binary);
        const float* a = aRow.data() + layout.offset;
        const float* b = bRow.data() + layout.offset;
        std::vector<float> expected(size);
        // The reference runs out of place on untouched inputs, which the in-place results are
        // compared with.
        c.reference(a, b, expected.data() + layout.offset, layout.length);

        // A copy, so aRow and the a pointer into it keep the original inputs for the second call
        // and for failure messages.
        auto inA = aRow; // dst == a
        c.fast(inA.data() + layout.offset, b, inA.data() + layout.offset, layout.length);
        EXPECT_TRUE(rowsAgree(inA.data() + layout.offset, expected.data() + layout.offset, layout.length, c.maxUlps, a, b));

        // Only binary cases read b as a full row that can also serve as the destination.
        if (c.shape == Shape::binary)
        {
            auto inB = bRow; // dst == b
            c.fast(a, inB.data() + layout.offset, inB.data() + layout.offset, layout.length);
            EXPECT_TRUE(rowsAgree(inB.data() + layout.offset, expected.data() + layout.offset, layout.length, c.maxUlps, a, b));
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<OpCase>& param)
{
    return param.param.name;
}

// caseName turns each case's name into the test-name suffix, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllOperations, VectorOpsAgainstReference, ::testing::ValuesIn(opCases()), caseName);
INSTANTIATE_TEST_SUITE_P(AllOperations, VectorOpsInPlace, ::testing::ValuesIn(inPlaceCases()), caseName);

// Results that hold by definition, checked on both implementations. The inputs sit
// among 19 ordinary values so that they go through the vector body of a 20-long row.
struct KnownResult
{
    const char* name;
    void (*fast)(const float* src, float* dst, std::size_t n);
    void (*reference)(const float* src, float* dst, std::size_t n);
    float input;
    float expected;
};

// Expands to the two function pointers for one routine, in the order of fast and reference.
#define BOTH(routine) &VectorOps::routine, &ScalarVectorOps::routine

// Cases cover zeros of both signs, infinities, NaN, subnormals and overflow. 0x1p-140f is 2^-140,
// so ln gives exactly −140 × ln 2 ≈ −97.04. square(1e30) overflows to infinity, and square(1e-40)
// underflows to 0.
const KnownResult kKnownResults[] = {
    { "exp(0)", BOTH(exp), 0.0f, 1.0f },
    { "exp(-0)", BOTH(exp), -0.0f, 1.0f },
    { "exp(large)", BOTH(exp), 100.0f, kInf },
    { "exp(very negative)", BOTH(exp), -200.0f, 0.0f },
    { "exp(-inf)", BOTH(exp), -kInf, 0.0f },
    { "exp(NaN)", BOTH(exp), kNaN, kNaN },
    { "exp(denormal)", BOTH(exp), kDenormal, 1.0f },
    { "ln(0)", BOTH(ln), 0.0f, -kInf },
    { "ln(-0)", BOTH(ln), -0.0f, -kInf },
    { "ln(1)", BOTH(ln), 1.0f, 0.0f },
    { "ln(-1)", BOTH(ln), -1.0f, kNaN },
    { "ln(inf)", BOTH(ln), kInf, kInf },
    { "ln(denormal)", BOTH(ln), 0x1p-140f, -140.0f * 0.693147181f },
    { "log10(0)", BOTH(log10), 0.0f, -kInf },
    { "log10(1000)", BOTH(log10), 1000.0f, 3.0f },
    { "log10(-1)", BOTH(log10), -1.0f, kNaN },
    { "tanh(-0)", BOTH(tanh), -0.0f, -0.0f },
    { "tanh(large)", BOTH(tanh), 100.0f, 1.0f },
    { "tanh(very negative)", BOTH(tanh), -100.0f, -1.0f },
    { "tanh(denormal)", BOTH(tanh), kDenormal, kDenormal },
    { "tanh(NaN)", BOTH(tanh), kNaN, kNaN },
    { "sin(-0)", BOTH(sin), -0.0f, -0.0f },
    { "sin(inf)", BOTH(sin), kInf, kNaN },
    { "sin(denormal)", BOTH(sin), kDenormal, kDenormal },
    { "cos(0)", BOTH(cos), 0.0f, 1.0f },
    { "cos(NaN)", BOTH(cos), kNaN, kNaN },
    { "atan(inf)", BOTH(atan), kInf, 1.57079633f },
    { "atan(-inf)", BOTH(atan), -kInf, -1.57079633f },
    { "atan(-0)", BOTH(atan), -0.0f, -0.0f },
    { "abs(-0)", BOTH(abs), -0.0f, 0.0f },
    { "abs(-inf)", BOTH(abs), -kInf, kInf },
    { "square(large)", BOTH(square), 1.0e30f, kInf },
    { "square(denormal)", BOTH(square), kDenormal, 0.0f },
};

#undef BOTH

TEST(VectorOpsKnownResults, SpecialInputsGiveTheirDefinedResults)
{
    for (const KnownResult& k : kKnownResults)
        for (const bool fast : { true, false })
        {
            SCOPED_TRACE(::testing::Message() << k.name << (fast ? " (VectorOps)" : " (ScalarVectorOps)"));
            std::vector<float> row(20, 0.5f);
            // Index 11 of the 20 lies among nineteen 0.5s; the routine runs in place over the
            // whole row.
            row[11] = k.input;
            (fast ? k.fast : k.reference)(row.data(), row.data(), row.size());
            // Within 2 ulp; a NaN expectation matches any NaN result through ulpDistance.
            EXPECT_LE(ulpDistance(row[11], k.expected), 2) << "got " << describe(row[11]);
            // ulpDistance counts ±0 as equal, so zero results have their sign checked here;
            // abs(−0) must give +0.
            if (k.expected == 0.0f) { EXPECT_EQ(std::signbit(row[11]), std::signbit(k.expected)); }
        }
}

TEST(VectorOpsKnownResults, PowerSpecialCases)
{
    struct Case
    {
        float base, exponent, expected;
    };
    const Case cases[] = {
        { 2.0f, 10.0f, 1024.0f }, { -2.0f, 3.0f, -8.0f }, { -2.0f, 0.5f, kNaN }, { 0.0f, -1.0f, kInf },
        { -0.0f, -1.0f, -kInf },  { 0.0f, 2.0f, 0.0f },   { kNaN, 0.0f, 1.0f },  { 1.0f, kNaN, 1.0f },
        { 0.5f, kInf, 0.0f },     { 2.0f, kInf, kInf },   { kInf, -1.0f, 0.0f }, { 10.0f, 100.0f, kInf },
    };
    // The 12 cases fill the front of a 24-long row. The other 12 entries compute 1.5^0.5 and are
    // not checked.
    std::vector<float> base(24, 1.5f), exponent(24, 0.5f), out(24);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        base[i] = cases[i].base;
        exponent[i] = cases[i].exponent;
    }
    VectorOps::power(base.data(), exponent.data(), out.data(), out.size());
    // Tolerance 0, so every case needs its exact value: pow(NaN, 0) and pow(1, NaN) are 1, and
    // pow(−0, −1) is −infinity. Only VectorOps is run here.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_LE(ulpDistance(out[i], cases[i].expected), 0)
            << "pow(" << cases[i].base << ", " << cases[i].exponent << ") gave " << describe(out[i]);
}

TEST(VectorOpsKnownResults, ComparisonsKeepTheReferenceOperandOrder)
{
    // a < b ? a : b and friends: with a NaN on either side the second operand wins,
    // equal zeros keep the second operand's sign, thresholds leave NaN in place.
    const std::vector<float> a { kNaN, 1.0f, 0.0f, -0.0f, 2.0f, kNaN, 1.0f, -3.0f, 0.0f };
    const std::vector<float> b { 1.0f, kNaN, -0.0f, 0.0f, 2.0f, kNaN, 5.0f, -4.0f, 0.0f };
    std::vector<float> fast(a.size()), reference(a.size());

    VectorOps::minimum(a.data(), b.data(), fast.data(), a.size());
    ScalarVectorOps::minimum(a.data(), b.data(), reference.data(), a.size());
    EXPECT_TRUE(rowsAgree(fast.data(), reference.data(), a.size(), 0, a.data(), b.data()));
    // Minimum of NaN and 1 gives 1 (the second operand), 1 and NaN gives NaN, and 0 and −0 gives
    // −0.
    EXPECT_EQ(fast[0], 1.0f);
    EXPECT_TRUE(std::isnan(fast[1]));
    EXPECT_TRUE(std::signbit(fast[2]));

    VectorOps::maximum(a.data(), b.data(), fast.data(), a.size());
    ScalarVectorOps::maximum(a.data(), b.data(), reference.data(), a.size());
    EXPECT_TRUE(rowsAgree(fast.data(), reference.data(), a.size(), 0, a.data(), b.data()));
    EXPECT_EQ(fast[0], 1.0f);
    EXPECT_TRUE(std::isnan(fast[1]));

    // With threshold 0.5, NaN stays NaN. thresholdBelow raises 0 at index 2 to 0.5, and
    // thresholdAbove lowers 1 at index 1 to 0.5.
    VectorOps::thresholdBelow(a.data(), 0.5f, fast.data(), a.size());
    EXPECT_TRUE(std::isnan(fast[0]));
    EXPECT_EQ(fast[2], 0.5f);
    VectorOps::thresholdAbove(a.data(), 0.5f, fast.data(), a.size());
    EXPECT_TRUE(std::isnan(fast[0]));
    EXPECT_EQ(fast[1], 0.5f);
}

TEST(VectorOpsKnownResults, ExtremesOfARowFollowTheFirstElementRule)
{
    // A NaN first element sticks; later NaNs are skipped; of equal zeros the first wins,
    // also when the zeros sit in different lanes of the vector loop.
    struct Case
    {
        const char* name;
        std::vector<float> row;
    };
    // Indices 2 and 17 fall in different lanes for vector widths of 4, 8 or 16 floats.
    std::vector<float> zerosAcrossLanes(40, 1.0f);
    zerosAcrossLanes[2] = -0.0f;
    zerosAcrossLanes[17] = 0.0f;
    std::vector<float> nanFirst(40, 3.0f);
    nanFirst[0] = kNaN;
    std::vector<float> nanLater(40, 3.0f);
    nanLater[1] = kNaN;
    nanLater[33] = -2.0f;
    nanLater[38] = 9.0f;
    std::vector<float> positiveZeroFirst(40, 1.0f);
    positiveZeroFirst[0] = -1.0f;
    positiveZeroFirst[6] = 0.0f;
    positiveZeroFirst[20] = -0.0f;
    positiveZeroFirst[39] = -1.0f;
    const Case cases[] = { { "zeros across lanes", zerosAcrossLanes },
                           { "NaN first", nanFirst },
                           { "NaN later", nanLater },
                           { "positive zero first", positiveZeroFirst } };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const bool minimum : { true, false })
        {
            std::vector<float> row = c.row;
            // maximumOf is tested on the negated row. Negation flips the zeros' signs and keeps
            // NaN, so the first-element rule is mirrored.
            if (!minimum)
                for (float& v : row) v = -v;
            const float fast = minimum ? VectorOps::minimumOf(row.data(), row.size()) : VectorOps::maximumOf(row.data(), row.size());
            const float reference = minimum ? ScalarVectorOps::minimumOf(row.data(), row.size())
                                            : ScalarVectorOps::maximumOf(row.data(), row.size());
            EXPECT_TRUE(sameValue(fast, reference)) << "got " << describe(fast) << ", reference " << describe(reference);
        }
    }
    // −0 comes first, at index 2, so the minimum is −0.
    EXPECT_TRUE(std::signbit(VectorOps::minimumOf(zerosAcrossLanes.data(), zerosAcrossLanes.size())));
    EXPECT_TRUE(std::isnan(VectorOps::minimumOf(nanFirst.data(), nanFirst.size())));
    // The NaN at index 1 is skipped, leaving −2 and 9 as the extremes of the rest.
    EXPECT_EQ(VectorOps::minimumOf(nanLater.data(), nanLater.size()), -2.0f);
    EXPECT_EQ(VectorOps::maximumOf(nanLater.data(), nanLater.size()), 9.0f);
}

TEST(VectorOpsBiquad, ImpulseResponseMatchesHandComputedValues)
{
    // b = 0.5, 0.25, 0.125; a1 = -0.5, a2 = 0.25. All values are exact in binary:
    // y0 = b0 = 0.5
    // y1 = b1 - a1 y0 = 0.25 + 0.25 = 0.5
    // y2 = b2 - a1 y1 - a2 y0 = 0.125 + 0.25 - 0.125 = 0.25
    // y3 = -a1 y2 - a2 y1 = 0.125 - 0.125 = 0
    // y4 = -a1 y3 - a2 y2 = -0.0625
    // y5 = -a1 y4 - a2 y3 = -0.03125
    BiquadState state;
    // taps hold b0, b1, b2, a0, a1, a2, with a0 = 1. The a terms are subtracted, as in the
    // recurrence above.
    const float taps[6] = { 0.5f, 0.25f, 0.125f, 1.0f, -0.5f, 0.25f };
    std::copy(std::begin(taps), std::end(taps), state.taps);
    std::vector<float> data { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    VectorOps::biquad(state, data.data(), data.size());
    EXPECT_EQ(data, (std::vector<float> { 0.5f, 0.5f, 0.25f, 0.0f, -0.0625f, -0.03125f }));
}

TEST(VectorOpsBiquad, StateCarriesAcrossCallsAndMatchesTheReference)
{
    BiquadState fastState, referenceState;
    // A resonant low-pass (about 1 kHz at 48 kHz, Q 4), coefficients normalised by a0.
    const float taps[6] = { 0.0040f, 0.0080f, 0.0040f, 1.0f, -1.9521f, 0.9681f };
    std::copy(std::begin(taps), std::end(taps), fastState.taps);
    std::copy(std::begin(taps), std::end(taps), referenceState.taps);
    // Random input in −1..1 from seed 7, without special values.
    auto input = makeRow({ -1.0f, 1.0f }, 4096, 7, false);
    auto fast = input, reference = input;

    ScalarVectorOps::biquad(referenceState, reference.data(), reference.size());
    // Chunks of 1, 7, 1000 and 3088 samples must carry the delay state across calls to match one
    // reference call over all 4096.
    const std::size_t chunkEnds[] = { 0, 1, 8, 1008, 4096 };
    for (std::size_t k = 0; k + 1 < std::size(chunkEnds); ++k)
        VectorOps::biquad(fastState, fast.data() + chunkEnds[k], chunkEnds[k + 1] - chunkEnds[k]);

    // Tolerance 0 requires identical bits in every output, and the two delay values must also be
    // equal.
    EXPECT_TRUE(rowsAgree(fast.data(), reference.data(), fast.size(), 0, input.data(), input.data()));
    EXPECT_EQ(fastState.delay[0], referenceState.delay[0]);
    EXPECT_EQ(fastState.delay[1], referenceState.delay[1]);
}

TEST(VectorOpsBiquad, DenormalInputDecaysWithoutGarbage)
{
    BiquadState state;
    const float taps[6] = { 0.0040f, 0.0080f, 0.0040f, 1.0f, -1.9521f, 0.9681f };
    std::copy(std::begin(taps), std::end(taps), state.taps);
    std::vector<float> data(4096, kDenormal);
    VectorOps::biquad(state, data.data(), data.size());
    // A row of subnormals through the resonant filter must stay finite and below 1e-30 at every
    // output.
    for (const float v : data) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 1.0e-30f) << describe(v);
}
} // namespace

// The several-row forms give each row exactly the single-row result: the vector width and
// the tail that an element falls in must not change with the entry point.
TEST(VectorOpsRows, ExpAndLog10OverSeveralRowsMatchTheSingleRowCalls)
{
    struct Case
    {
        const char* name;
        // The several-row form takes an array of row pointers, the row count and the length, and
        // transforms each row in place.
        void (*rows)(float* const*, std::size_t, std::size_t) noexcept;
        void (*single)(const float*, float*, std::size_t) noexcept;
        float low, high; // exponent of ten for log10's magnitudes, plain range for exp
        bool magnitudes;
    };
    const Case cases[] = {
        { "expRows", &VectorOps::expRows, &VectorOps::exp, -90.0f, 90.0f, false },
        { "log10Rows", &VectorOps::log10Rows, &VectorOps::log10, -40.0f, 38.0f, true },
    };
    // One generator for all cases, so each count and length gets new values while the runs repeat.
    std::mt19937 random(7);
    for (const Case& c : cases)
        for (std::size_t count = 1; count <= 3; ++count)
            for (std::size_t n = 0; n <= 80; ++n)
            {
                SCOPED_TRACE(::testing::Message() << c.name << " count " << count << " n " << n);
                std::uniform_real_distribution<float> spread(c.low, c.high);
                // Rows are n + 1 long; the extra element checks that nothing is written past n.
                std::vector<std::vector<float>> rows(count, std::vector<float>(n + 1));
                for (auto& row : rows)
                    for (float& x : row)
                        x = c.magnitudes ? std::pow(10.0f, spread(random)) : spread(random);
                if (n > 3)
                    rows[0][n - 1] = kNaN, rows[0][n / 2] = c.magnitudes ? 0.0f : kInf, rows[count - 1][1] = kDenormal;
                std::vector<std::vector<float>> expected = rows;
                std::vector<float*> pointers;
                for (std::size_t r = 0; r < count; ++r)
                {
                    // Expected values come from the single-row call, run in place on copies.
                    c.single(expected[r].data(), expected[r].data(), n);
                    pointers.push_back(rows[r].data());
                }
                c.rows(pointers.data(), count, n);
                for (std::size_t r = 0; r < count; ++r)
                    for (std::size_t i = 0; i <= n; ++i) // the value past the end stays
                        ASSERT_TRUE(sameValue(rows[r][i], expected[r][i]))
                            << "row " << r << " at " << i << ": " << rows[r][i] << " against " << expected[r][i];
            }
}
