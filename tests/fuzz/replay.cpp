// Runs the fuzz target once on each file named, or each file of a directory named, for builds
// without libFuzzer: the seed corpus then serves as a plain regression test. Options (-...) are
// libFuzzer's and are ignored.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

void run_one(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(b.data()), b.size());
}

} // namespace

int main(int argc, char **argv) {
    // Said at once: under wine, output is the sign that the program has started.
    std::printf("replaying the corpus\n");
    std::fflush(stdout);
    std::size_t n = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p = argv[i];
        if (argv[i][0] == '-') continue;
        if (std::filesystem::is_directory(p)) {
            for (const auto &e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) run_one(e.path()), ++n;
        } else {
            run_one(p), ++n;
        }
    }
    std::printf("%zu inputs run\n", n);
    return n > 0 ? 0 : 1;
}
