// The byte searches that the tokenizer spends its time in, sixteen bytes a
// load where the CPU has SSE2: text runs to the next "<", "&" or NUL, and
// the first byte outside ASCII, where the UTF-8 check must look closer.
// Each fast kernel has a plain reference beside it, which the tests hold
// it to.
#pragma once

// The first of "<", "&" and NUL from P on; End where there is none.
const char* FindTextStop(const char* P, const char* End);
const char* FindTextStopPlain(const char* P, const char* End);

// The first byte from P on that is not ASCII; End where there is none.
const char* SkipAscii(const char* P, const char* End);
const char* SkipAsciiPlain(const char* P, const char* End);
