// The benchmarks' tables: rows of 8 short cells, TAB between cells, CR LF
// after each row, some cells with "%", "A&B" or "x_1" (about 43 bytes a
// row). In the hard table a quarter of the cells also hold math, braces, a
// command, a caret or a price, which markup mode must pair up or escape
// (about 47 bytes a row).
#pragma once

#include <string>

inline void AppendBenchRows(std::string& Text, long Rows, unsigned& Seed, bool Hard = false) {
    static const char* const HardCells[] = {"$x_1$", "{v}", "a\\,b", "2^3", "\\textbf{b}", "$"};
    for (long R = 0; R < Rows; ++R) {
        for (int C = 0; C < 8; ++C) {
            Seed = Seed * 1103515245u + 12345u;
            if (C > 0)
                Text += '\t';
            const unsigned Kind = (Seed >> 16) % 10;
            if (Hard && (Seed >> 8) % 4 == 0)
                Text += HardCells[(Seed >> 12) % 6];
            Text += Kind == 2 ? "A&B" : Kind == 3 ? "x_1" : "v";
            Text += std::to_string(Seed % 1000);
            if (Kind < 2)
                Text += '%';
        }
        Text += "\r\n";
    }
}

inline constexpr unsigned BenchSeed = 12345;
