// Writes a benchmark table to standard output: ROWS rows of 8 short cells,
// TAB between cells, CR LF after each row, some cells with "%".
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const long Rows = argc > 1 ? std::atol(argv[1]) : 500000;
    std::string Out;
    unsigned Seed = 12345;
    for (long R = 0; R < Rows; ++R) {
        for (int C = 0; C < 8; ++C) {
            Seed = Seed * 1103515245u + 12345u;
            if (C > 0)
                Out += '\t';
            Out += "v";
            Out += std::to_string(Seed % 1000);
            if ((Seed >> 16) % 5 == 0)
                Out += "%";
        }
        Out += "\r\n";
        if (Out.size() > (1 << 16)) {
            std::fwrite(Out.data(), 1, Out.size(), stdout);
            Out.clear();
        }
    }
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
