// Stand-alone driver for the fuzz targets when libFuzzer is not linked: runs every
// corpus file, then a fixed number of inputs made by mutating corpus entries
// (byte flips, truncation, insertion, splicing) and purely random ones.
// Deterministic seed, so a failing run can be repeated. The test run's g++ ASan build uses
// it as a quick regression; scripts/fuzz.sh runs the libFuzzer build for real campaigns.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Each target defines this entry; the driver calls it once per corpus file and once per generated
// input and ignores what it returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional in a target, as with libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Returns an empty corpus when no folder is given or it is not a directory; errors while walking
// end the walk quietly. Each regular file below the folder, at any depth, becomes one entry
// holding its whole contents.
std::vector<Bytes> readCorpus(const std::string& folder)
{
    std::vector<Bytes> corpus;
    std::error_code ec;
    if (folder.empty() || ! std::filesystem::is_directory(folder, ec))
        return corpus;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    {
        if (! entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

// Works on its own copy of the input and applies 1 to 8 edits, each chosen evenly from six kinds.
Bytes mutate(Bytes input, const std::vector<Bytes>& corpus, std::mt19937& rng)
{
    // Gives a number from 0 to n-1; n must not be zero, which the guards on empty input and corpus
    // ensure.
    auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const int steps = 1 + static_cast<int>(pick(8));
    for (int s = 0; s < steps; ++s)
    {
        switch (pick(6))
        {
            case 0: if (! input.empty()) input[pick(input.size())] ^= static_cast<std::uint8_t>(1u << pick(8)); break;
            case 1: if (! input.empty()) input[pick(input.size())] = static_cast<std::uint8_t>(pick(256)); break;
            // The new length is below the current one, so at least one byte goes, possibly all.
            case 2: if (! input.empty()) input.resize(pick(input.size())); break;
            // Inserts before an existing byte, never after the last one; an empty input gets its
            // first byte.
            case 3: input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : pick(input.size())),
                                 static_cast<std::uint8_t>(pick(256))); break;
            // Keeps the input's first cut bytes and appends another entry's tail: a 10-byte input
            // cut at 4, spliced with a 6-byte entry from 2, becomes 4 + 4 = 8 bytes.
            case 4:
                if (! corpus.empty() && ! input.empty())
                {
                    const auto& other = corpus[pick(corpus.size())];
                    if (! other.empty())
                    {
                        const auto cut = pick(input.size());
                        const auto from = pick(other.size());
                        input.resize(cut);
                        input.insert(input.end(), other.begin() + static_cast<long>(from), other.end());
                    }
                }
                break;
            default:
                // If both picks are the same byte, the input is left unchanged.
                if (input.size() > 1)
                {
                    const auto a = pick(input.size()), b = pick(input.size());
                    std::swap(input[a], input[b]);
                }
                break;
        }
    }
    return input;
}
} // namespace

int main(int argc, char** argv)
{
    long runs = 1000;
    std::string corpusFolder;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::stol(argv[i] + 7);
        else if (std::strncmp(argv[i], "--corpus=", 9) == 0)
            corpusFolder = argv[i] + 9;
    }

    // The weak symbol's address is null when the target defines no initialiser.
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    const auto corpus = readCorpus(corpusFolder);
    for (const auto& entry : corpus)
        LLVMFuzzerTestOneInput(entry.data(), entry.size());

    std::mt19937 rng(12345);
    for (long r = 0; r < runs; ++r)
    {
        Bytes input;
        // With a corpus, runs 1, 2 and 3 of every four mutate a random entry and every fourth run
        // is random bytes; without one, every run is random.
        if (! corpus.empty() && r % 4 != 0)
            input = mutate(corpus[rng() % corpus.size()], corpus, rng);
        else
        {
            // Lengths run from 0 to 511, and each byte is the low 8 bits of one draw.
            input.resize(rng() % 512);
            for (auto& b : input)
                b = static_cast<std::uint8_t>(rng());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    // Reached only if no input stopped the process.
    std::printf("fuzz: %zu corpus inputs and %ld generated inputs ran without a fault\n", corpus.size(), runs);
    return 0;
}
