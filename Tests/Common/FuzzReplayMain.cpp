// Runs a fuzz target without libFuzzer: every seed file named on the command line
// (files or folders), then a fixed number of deterministic mutations of each seed.
// The real fuzzing runs in the sanitizer build (VANTRO_FUZZ); this keeps the targets
// compiled and exercised by every ordinary test run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int main(int argc, char** argv)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    seeds.push_back(ReadAll(e.path()));
        } else if (std::filesystem::is_regular_file(p)) {
            seeds.push_back(ReadAll(p));
        }
    }
    seeds.push_back({});
    std::mt19937 rng(12345);
    const int mutations = std::getenv("VANTRO_FUZZ_MUTATIONS") ? std::atoi(std::getenv("VANTRO_FUZZ_MUTATIONS")) : 2000;
    size_t runs = 0;
    for (const auto& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++runs;
        for (int m = 0; m < mutations; ++m) {
            std::vector<uint8_t> d = seed;
            const int edits = 1 + int(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                switch (rng() % 4) {
                case 0: if (!d.empty()) d[rng() % d.size()] = uint8_t(rng()); break;
                case 1: d.insert(d.begin() + (d.empty() ? 0 : rng() % (d.size() + 1)), uint8_t(rng())); break;
                case 2: if (!d.empty()) d.erase(d.begin() + rng() % d.size()); break;
                case 3: if (!d.empty()) d.resize(rng() % (d.size() + 1)); break;
                }
            }
            LLVMFuzzerTestOneInput(d.data(), d.size());
            ++runs;
        }
    }
    std::printf("fuzz replay: %zu inputs, no crash\n", runs);
    return 0;
}
