// What a fuzz target does when a promise fails: stop at once, so that the
// fuzzer keeps the input that broke it.
#pragma once

inline void Check(bool Condition) {
    if (!Condition)
        __builtin_trap();
}
