// Writes a benchmark table to standard output: ROWS rows (default 500,000),
// the hard table when the second argument is "hard".
#include "BenchTable.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    long Rows = argc > 1 ? std::atol(argv[1]) : 500000;
    const bool Hard = argc > 2 && std::string_view(argv[2]) == "hard";
    unsigned Seed = BenchSeed;
    std::string Out;
    while (Rows > 0) {
        const long Now = Rows < 1000 ? Rows : 1000;
        Out.clear();
        AppendBenchRows(Out, Now, Seed, Hard);
        std::fwrite(Out.data(), 1, Out.size(), stdout);
        Rows -= Now;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
