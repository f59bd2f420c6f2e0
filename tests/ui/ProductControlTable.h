#pragma once

// The product's control descriptions as rows (key, label, type code, extra parameters,
// options), for tests and benchmarks that build every control of the product.

#include <bit>
#include <string>
#include <vector>

namespace uitest
{
struct ControlRow
{
    int key;
    const char* label;
    int code;
    std::vector<int> extras;
    std::vector<std::string> options;
};

// The product's control descriptions: key, label, type code, extra parameters, options.
inline const std::vector<ControlRow>& productDescriptions()
{
    static const std::vector<ControlRow> rows = [] {
        std::vector<ControlRow> r {
            { 0, "DRY/WET", 2, {}, {} }, { 1, "INPUT", 0, {}, {} }, { 2, "WET", 0, {}, {} }, { 3, "DRY", 0, {}, {} },
            { 4, "ATT FACTOR", 2, {}, {} }, { 5, "REL FACTOR", 2, {}, {} }, { 6, "KNEE", 2, {}, {} },
            { 7, "Below Attack", 4, {}, { "x15", "x2" } }, { 8, "Look Ahead", 13, {}, { "0ms", "2ms", "5ms" } },
            { 9, "SOFT CLIP", 4, {}, { "ON", "OFF" } }, { 10, "", 1, { 11 }, {} },
            { 12, "MULTIBAND", 30, { 16, 14, 17, 15, 28, 26, 29, 27, 40, 38, 41, 39 }, {} },
        };
        for (int base : { 13, 25, 37 })
        {
            r.push_back({ base, "STATE", 4, {}, {} });
            const char* knobs[] = { "ABOVE THR", "ABOVE RATIO", "BELOW THR", "BELOW RATIO", "ATTACK", "RELEASE", "IN", "OUT" };
            for (int k = 0; k < 8; ++k)
                r.push_back({ base + 1 + k, knobs[k], 2, {}, {} });
            r.push_back({ base + 9, "MUTE", 4, {}, { "M", "M" } });
            r.push_back({ base + 10, "SOLO", 4, {}, { "S", "S" } });
            r.push_back({ base + 11, "", 31, { base + 1, base + 3 }, {} });
        }
        std::vector<ControlRow> tail {
            { 49, "", 13, {}, {} }, { 50, "", 4, {}, { "Low", "Low" } }, { 51, "TARGET", 4, {}, { "Mid", "Mid" } },
            { 52, "", 4, {}, { "High", "High" } }, { 53, "Gain", 2, {}, {} }, { 54, "Listen", 4, {}, {} },
            { 55, "INPUT LEVEL", 14, {}, {} }, { 60, "Filter", 12, { 61, 57, 58, 59, 56 }, {} }, { 62, "", 13, {}, {} },
        };
        r.insert(r.end(), tail.begin(), tail.end());
        return r;
    }();
    return rows;
}

// The crossover's segment colours: the band colours darkened, as float bit patterns.
inline std::vector<float> crossoverValues()
{
    return { std::bit_cast<float>(0xffc44f44u), std::bit_cast<float>(0xffc47f00u), std::bit_cast<float>(0xffc49c00u) };
}
} // namespace uitest
