// Replays inputs through a fuzz target without libFuzzer: each file named,
// and each file under each folder named, goes once through the target's
// LLVMFuzzerTestOneInput, in the order of their paths. The ordinary build
// links every target with this program and runs it over the target's seed
// folders (fuzz/targets.txt), which hold the inputs that once found a fault:
// a crash, an abort of the target's own checks, a hang (the test's time
// limit) or memory without bound (the limit below) fails the test.

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define VELT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELT_ADDRESS_SANITIZER 1
#endif
#endif

int main(int argc, char** argv) {
#if !defined(VELT_ADDRESS_SANITIZER)
    // A parser may hold a few times its input, and the inputs are small: 4
    // GiB of address space is far beyond that. (The address sanitizer
    // reserves terabytes for itself, so it goes without.) Only the soft
    // limit: the Access reader's child sets its own.
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) == 0) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(4) << 30);
        ::setrlimit(RLIMIT_AS, &limit);
    }
#endif
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(arg))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::printf("replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs, no fault\n", inputs.size());
    return 0;
}
