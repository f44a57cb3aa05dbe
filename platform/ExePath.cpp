/*
 * Reads the /proc/self/exe link into a buffer that doubles until readlink leaves room to spare.
 */
#include "ExePath.h"

#include <climits>
#include <unistd.h>

std::string ExecutablePath() {
    std::string Path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t N = ::readlink("/proc/self/exe", Path.data(), Path.size());
        if (N < 0)
            return {};
        // A result that fills the buffer may be cut short, so only a shorter one is kept.
        if (static_cast<std::size_t>(N) < Path.size()) {
            Path.resize(static_cast<std::size_t>(N));
            return Path;
        }
        Path.resize(Path.size() * 2);
    }
}
