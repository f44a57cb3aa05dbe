/*
 * Answers, for one code point at a time, how the LaTeX output can carry it, and decodes the UTF-8
 * the converter reads. TypesetsAsIs looks the code point up in AsIsBits, one bit per Basic
 * Multilingual Plane code point that the compiler fills from AsIsRanges. FindSymbol
 * binary-searches Symbols for an entry holding a replacement for running text and one for math.
 * DecodeUtf8 turns one sequence at a pointer into a code point and reports how many bytes it used,
 * or 0 where the bytes are not well-formed. All tables are constants built or checked at compile
 * time, so no state changes and the functions may be called in any order; the one ordering rule,
 * that Symbols ascends by code point, is enforced by a static_assert.
 */
#include "Unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// An inclusive span of code points: both First and Last belong to it, so a single character is
// written with First equal to Last, as {0x0192, 0x0192} is. A range with First above Last adds
// nothing to AsIsBits.
struct TRange {
    char32_t First;
    char32_t Last;
};

// The characters from U+00A0 up that pdflatex (TeX Live 2022, LaTeX
// 2022-11-01; article, T1 font encoding) typesets as they are: every code
// point from U+00A0 to U+FFFD, surrogates left out, each in a paragraph of
// its own directly followed by a letter and a digit, and these are the ones
// that gave neither an error nor a missing glyph in the log. They are what
// utf8enc.dfu, t1enc.dfu and ts1enc.dfu declare.
constexpr TRange AsIsRanges[] = {
    {0x0020, 0x007E}, {0x00A0, 0x0125}, {0x0128, 0x0137}, {0x0139, 0x013E}, {0x0141, 0x0148},
    {0x014A, 0x0165}, {0x0168, 0x017E}, {0x0192, 0x0192}, {0x01C4, 0x01D4}, {0x01E2, 0x01E3},
    {0x01E6, 0x01EB}, {0x01F0, 0x01F0}, {0x01F4, 0x01F5}, {0x0218, 0x021B}, {0x0232, 0x0233},
    {0x0237, 0x0237}, {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DB, 0x02DD}, {0x0E3F, 0x0E3F},
    {0x1E02, 0x1E03}, {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21}, {0x1E25, 0x1E25}, {0x1E30, 0x1E31},
    {0x1E37, 0x1E37}, {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47}, {0x1E5B, 0x1E5B},
    {0x1E63, 0x1E63}, {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3},
    {0x200C, 0x200C}, {0x2010, 0x2016}, {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022},
    {0x2026, 0x2026}, {0x2030, 0x2031}, {0x2039, 0x203B}, {0x203D, 0x203D}, {0x2044, 0x2044},
    {0x204E, 0x204E}, {0x2052, 0x2052}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4}, {0x20A6, 0x20A6},
    {0x20A9, 0x20A9}, {0x20AB, 0x20AC}, {0x20B1, 0x20B1}, {0x2103, 0x2103}, {0x2116, 0x2117},
    {0x211E, 0x211E}, {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127}, {0x212E, 0x212E},
    {0x2190, 0x2193}, {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF},
    {0x266A, 0x266A}, {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
};

// One bit a code point for the Basic Multilingual Plane, where all of them
// lie: the escaper asks about every character outside ASCII.
constexpr std::size_t PlaneSize = 0x10000;
using TPlaneBits = std::array<std::uint64_t, PlaneSize / 64>;

// Sets one bit per code point of each range, at word C / 64 and bit C % 64 of that word. For
// U+00E9 that is word 3 (233 / 64) and bit 41 (233 % 64), set because 0xE9 lies in {0x00A0,
// 0x0125}; U+0126 lies in no range, so word 4, bit 38 stays clear. Ranges may touch or overlap
// without harm, since setting a bit twice changes nothing, and walking every code point costs only
// compile time.
constexpr TPlaneBits MakeAsIsBits() {
    // Value-initialised, so every code point starts as not typeset as it is and only the ranges
    // set bits.
    TPlaneBits Bits{};
    // Each range's Last must stay below PlaneSize: Bits has PlaneSize / 64 = 1024 words, and a
    // code point from U+10000 up would index past them.
    for (const TRange& R : AsIsRanges)
        for (char32_t C = R.First; C <= R.Last; ++C)
            Bits[C / 64] |= std::uint64_t(1) << (C % 64);
    return Bits;
}

// Evaluated by the compiler since the variable is constexpr, so the 1024-word table needs no
// set-up at run time and has no initialisation order to keep with other code.
constexpr TPlaneBits AsIsBits = MakeAsIsBits();

// The forms use only the kernel and TS1 (textcomp), no amssymb: a negated
// relation that needs it is \not over the kernel's relation. Capital Greek
// that looks like Latin is the Latin letter, upright in math as the other
// capitals are. Super- and subscripts in math stand on an empty group, so
// that a run of them (10⁻¹⁹) is not a double superscript. Invisible marks
// (zero width space and joiner, direction marks, variation selectors) are an
// empty group: nothing to see, and a control word before them still ends.
constexpr TSymbol Symbols[] = {
    {0x0391, "{}A", "\\mathrm{A}"},                        // Α
    {0x0392, "{}B", "\\mathrm{B}"},                        // Β
    {0x0393, "\\(\\Gamma\\)", "\\Gamma "},                 // Γ
    {0x0394, "\\(\\Delta\\)", "\\Delta "},                 // Δ
    {0x0395, "{}E", "\\mathrm{E}"},                        // Ε
    {0x0396, "{}Z", "\\mathrm{Z}"},                        // Ζ
    {0x0397, "{}H", "\\mathrm{H}"},                        // Η
    {0x0398, "\\(\\Theta\\)", "\\Theta "},                 // Θ
    {0x0399, "{}I", "\\mathrm{I}"},                        // Ι
    {0x039A, "{}K", "\\mathrm{K}"},                        // Κ
    {0x039B, "\\(\\Lambda\\)", "\\Lambda "},               // Λ
    {0x039C, "{}M", "\\mathrm{M}"},                        // Μ
    {0x039D, "{}N", "\\mathrm{N}"},                        // Ν
    {0x039E, "\\(\\Xi\\)", "\\Xi "},                       // Ξ
    {0x039F, "{}O", "\\mathrm{O}"},                        // Ο
    {0x03A0, "\\(\\Pi\\)", "\\Pi "},                       // Π
    {0x03A1, "{}P", "\\mathrm{P}"},                        // Ρ
    {0x03A3, "\\(\\Sigma\\)", "\\Sigma "},                 // Σ
    {0x03A4, "{}T", "\\mathrm{T}"},                        // Τ
    {0x03A5, "\\(\\Upsilon\\)", "\\Upsilon "},             // Υ
    {0x03A6, "\\(\\Phi\\)", "\\Phi "},                     // Φ
    {0x03A7, "{}X", "\\mathrm{X}"},                        // Χ
    {0x03A8, "\\(\\Psi\\)", "\\Psi "},                     // Ψ
    {0x03A9, "\\(\\Omega\\)", "\\Omega "},                 // Ω
    {0x03B1, "\\(\\alpha\\)", "\\alpha "},                 // α
    {0x03B2, "\\(\\beta\\)", "\\beta "},                   // β
    {0x03B3, "\\(\\gamma\\)", "\\gamma "},                 // γ
    {0x03B4, "\\(\\delta\\)", "\\delta "},                 // δ
    {0x03B5, "\\(\\varepsilon\\)", "\\varepsilon "},       // ε
    {0x03B6, "\\(\\zeta\\)", "\\zeta "},                   // ζ
    {0x03B7, "\\(\\eta\\)", "\\eta "},                     // η
    {0x03B8, "\\(\\theta\\)", "\\theta "},                 // θ
    {0x03B9, "\\(\\iota\\)", "\\iota "},                   // ι
    {0x03BA, "\\(\\kappa\\)", "\\kappa "},                 // κ
    {0x03BB, "\\(\\lambda\\)", "\\lambda "},               // λ
    {0x03BC, "\\textmu{}", "\\mu "},                       // μ
    {0x03BD, "\\(\\nu\\)", "\\nu "},                       // ν
    {0x03BE, "\\(\\xi\\)", "\\xi "},                       // ξ
    {0x03BF, "\\(o\\)", "{o}"},                            // ο
    {0x03C0, "\\(\\pi\\)", "\\pi "},                       // π
    {0x03C1, "\\(\\rho\\)", "\\rho "},                     // ρ
    {0x03C2, "\\(\\varsigma\\)", "\\varsigma "},           // ς
    {0x03C3, "\\(\\sigma\\)", "\\sigma "},                 // σ
    {0x03C4, "\\(\\tau\\)", "\\tau "},                     // τ
    {0x03C5, "\\(\\upsilon\\)", "\\upsilon "},             // υ
    {0x03C6, "\\(\\varphi\\)", "\\varphi "},               // φ
    {0x03C7, "\\(\\chi\\)", "\\chi "},                     // χ
    {0x03C8, "\\(\\psi\\)", "\\psi "},                     // ψ
    {0x03C9, "\\(\\omega\\)", "\\omega "},                 // ω
    {0x03D1, "\\(\\vartheta\\)", "\\vartheta "},           // ϑ
    {0x03D5, "\\(\\phi\\)", "\\phi "},                     // ϕ
    {0x03D6, "\\(\\varpi\\)", "\\varpi "},                 // ϖ
    {0x03F1, "\\(\\varrho\\)", "\\varrho "},               // ϱ
    {0x03F5, "\\(\\epsilon\\)", "\\epsilon "},             // ϵ
    {0x2000, "\\enspace{}", "\\enspace "},                 // en quad
    {0x2001, "\\quad{}", "\\quad "},                       // em quad
    {0x2002, "\\enspace{}", "\\enspace "},                 // en space
    {0x2003, "\\quad{}", "\\quad "},                       // em space
    {0x2004, "\\hspace{0.333em}", "\\hspace{0.333em}"},    // three-per-em space
    {0x2005, "\\hspace{0.25em}", "\\hspace{0.25em}"},      // four-per-em space
    {0x2006, "\\,", "\\,"},                                // six-per-em space
    {0x2007, "\\phantom{0}", "\\phantom{0}"},              // figure space
    {0x2008, "\\phantom{.}", "\\phantom{.}"},              // punctuation space
    {0x2009, "\\,", "\\,"},                                // thin space
    {0x200A, "\\hspace{0.083em}", "\\hspace{0.083em}"},    // hair space
    {0x200B, "{}", "{}"},                                  // zero width space
    {0x200D, "{}", "{}"},                                  // zero width joiner
    {0x200E, "{}", "{}"},                                  // left-to-right mark
    {0x200F, "{}", "{}"},                                  // right-to-left mark
    {0x202F, "\\,", "\\,"},                                // narrow no-break space
    {0x2032, "\\('\\)", "'"},                              // ′
    {0x2033, "\\(''\\)", "''"},                            // ″
    {0x2034, "\\('''\\)", "'''"},                          // ‴
    {0x205F, "\\:", "\\:"},                                // medium mathematical space
    {0x2060, "{}", "{}"},                                  // word joiner
    {0x2070, "\\textsuperscript{0}", "{}^{0}"},            // ⁰
    {0x2071, "\\textsuperscript{i}", "{}^{i}"},            // ⁱ
    {0x2074, "\\textsuperscript{4}", "{}^{4}"},            // ⁴
    {0x2075, "\\textsuperscript{5}", "{}^{5}"},            // ⁵
    {0x2076, "\\textsuperscript{6}", "{}^{6}"},            // ⁶
    {0x2077, "\\textsuperscript{7}", "{}^{7}"},            // ⁷
    {0x2078, "\\textsuperscript{8}", "{}^{8}"},            // ⁸
    {0x2079, "\\textsuperscript{9}", "{}^{9}"},            // ⁹
    {0x207A, "\\textsuperscript{+}", "{}^{+}"},            // ⁺
    {0x207B, "\\textsuperscript{\\textminus}", "{}^{-}"},  // ⁻
    {0x207C, "\\textsuperscript{=}", "{}^{=}"},            // ⁼
    {0x207D, "\\textsuperscript{(}", "{}^{(}"},            // ⁽
    {0x207E, "\\textsuperscript{)}", "{}^{)}"},            // ⁾
    {0x207F, "\\textsuperscript{n}", "{}^{n}"},            // ⁿ
    {0x2080, "\\textsubscript{0}", "{}_{0}"},              // ₀
    {0x2081, "\\textsubscript{1}", "{}_{1}"},              // ₁
    {0x2082, "\\textsubscript{2}", "{}_{2}"},              // ₂
    {0x2083, "\\textsubscript{3}", "{}_{3}"},              // ₃
    {0x2084, "\\textsubscript{4}", "{}_{4}"},              // ₄
    {0x2085, "\\textsubscript{5}", "{}_{5}"},              // ₅
    {0x2086, "\\textsubscript{6}", "{}_{6}"},              // ₆
    {0x2087, "\\textsubscript{7}", "{}_{7}"},              // ₇
    {0x2088, "\\textsubscript{8}", "{}_{8}"},              // ₈
    {0x2089, "\\textsubscript{9}", "{}_{9}"},              // ₉
    {0x208A, "\\textsubscript{+}", "{}_{+}"},              // ₊
    {0x208B, "\\textsubscript{\\textminus}", "{}_{-}"},    // ₋
    {0x208C, "\\textsubscript{=}", "{}_{=}"},              // ₌
    {0x208D, "\\textsubscript{(}", "{}_{(}"},              // ₍
    {0x208E, "\\textsubscript{)}", "{}_{)}"},              // ₎
    {0x2090, "\\textsubscript{a}", "{}_{a}"},              // ₐ
    {0x2091, "\\textsubscript{e}", "{}_{e}"},              // ₑ
    {0x2092, "\\textsubscript{o}", "{}_{o}"},              // ₒ
    {0x2093, "\\textsubscript{x}", "{}_{x}"},              // ₓ
    {0x2095, "\\textsubscript{h}", "{}_{h}"},              // ₕ
    {0x2096, "\\textsubscript{k}", "{}_{k}"},              // ₖ
    {0x2097, "\\textsubscript{l}", "{}_{l}"},              // ₗ
    {0x2098, "\\textsubscript{m}", "{}_{m}"},              // ₘ
    {0x2099, "\\textsubscript{n}", "{}_{n}"},              // ₙ
    {0x209A, "\\textsubscript{p}", "{}_{p}"},              // ₚ
    {0x209B, "\\textsubscript{s}", "{}_{s}"},              // ₛ
    {0x209C, "\\textsubscript{t}", "{}_{t}"},              // ₜ
    {0x2102, "\\(\\mathbf{C}\\)", "\\mathbf{C}"},          // ℂ
    {0x2109, "\\textdegree{}F", "{}^{\\circ}\\mathrm{F}"}, // ℉
    {0x210F, "\\(\\hbar\\)", "\\hbar "},                   // ℏ
    {0x2111, "\\(\\Im\\)", "\\Im "},                       // ℑ
    {0x2113, "\\(\\ell\\)", "\\ell "},                     // ℓ
    {0x2115, "\\(\\mathbf{N}\\)", "\\mathbf{N}"},          // ℕ
    {0x2118, "\\(\\wp\\)", "\\wp "},                       // ℘
    {0x211A, "\\(\\mathbf{Q}\\)", "\\mathbf{Q}"},          // ℚ
    {0x211C, "\\(\\Re\\)", "\\Re "},                       // ℜ
    {0x211D, "\\(\\mathbf{R}\\)", "\\mathbf{R}"},          // ℝ
    {0x2124, "\\(\\mathbf{Z}\\)", "\\mathbf{Z}"},          // ℤ
    {0x212B, "\\AA{}", "\\mbox{\\AA}"},                    // Å
    {0x2135, "\\(\\aleph\\)", "\\aleph "},                 // ℵ
    {0x2150, "\\textsuperscript{1}\\textfractionsolidus\\textsubscript{7}", "\\frac{1}{7}"}, // ⅐
    {0x2151, "\\textsuperscript{1}\\textfractionsolidus\\textsubscript{9}", "\\frac{1}{9}"}, // ⅑
    {0x2152, "\\textsuperscript{1}\\textfractionsolidus\\textsubscript{10}", "\\frac{1}{10}"}, // ⅒
    {0x2153, "\\textsuperscript{1}\\textfractionsolidus\\textsubscript{3}", "\\frac{1}{3}"}, // ⅓
    {0x2154, "\\textsuperscript{2}\\textfractionsolidus\\textsubscript{3}", "\\frac{2}{3}"}, // ⅔
    {0x2155, "\\textsuperscript{1}\\textfractionsolidus\\textsubscript{5}", "\\frac{1}{5}"}, // ⅕
    {0x2156, "\\textsuperscript{2}\\textfractionsolidus\\textsubscript{5}", "\\frac{2}{5}"}, // ⅖
    {0x2157, "\\textsuperscript{3}\\textfractionsolidus\\textsubscript{5}", "\\frac{3}{5}"}, // ⅗
    {0x2158, "\\textsuperscript{4}\\textfractionsolidus\\textsubscript{5}", "\\frac{4}{5}"}, // ⅘
    {0x2159, "\\textsuperscript{1}\\textfractionsolidus\\textsubscript{6}", "\\frac{1}{6}"}, // ⅙
    {0x215A, "\\textsuperscript{5}\\textfractionsolidus\\textsubscript{6}", "\\frac{5}{6}"}, // ⅚
    {0x215B, "\\textsuperscript{1}\\textfractionsolidus\\textsubscript{8}", "\\frac{1}{8}"}, // ⅛
    {0x215C, "\\textsuperscript{3}\\textfractionsolidus\\textsubscript{8}", "\\frac{3}{8}"}, // ⅜
    {0x215D, "\\textsuperscript{5}\\textfractionsolidus\\textsubscript{8}", "\\frac{5}{8}"}, // ⅝
    {0x215E, "\\textsuperscript{7}\\textfractionsolidus\\textsubscript{8}", "\\frac{7}{8}"}, // ⅞
    {0x2194, "\\(\\leftrightarrow\\)", "\\leftrightarrow "},                                 // ↔
    {0x2195, "\\(\\updownarrow\\)", "\\updownarrow "},                                       // ↕
    {0x2196, "\\(\\nwarrow\\)", "\\nwarrow "},                                               // ↖
    {0x2197, "\\(\\nearrow\\)", "\\nearrow "},                                               // ↗
    {0x2198, "\\(\\searrow\\)", "\\searrow "},                                               // ↘
    {0x2199, "\\(\\swarrow\\)", "\\swarrow "},                                               // ↙
    {0x21A6, "\\(\\mapsto\\)", "\\mapsto "},                                                 // ↦
    {0x21A9, "\\(\\hookleftarrow\\)", "\\hookleftarrow "},                                   // ↩
    {0x21AA, "\\(\\hookrightarrow\\)", "\\hookrightarrow "},                                 // ↪
    {0x21BC, "\\(\\leftharpoonup\\)", "\\leftharpoonup "},                                   // ↼
    {0x21BD, "\\(\\leftharpoondown\\)", "\\leftharpoondown "},                               // ↽
    {0x21C0, "\\(\\rightharpoonup\\)", "\\rightharpoonup "},                                 // ⇀
    {0x21C1, "\\(\\rightharpoondown\\)", "\\rightharpoondown "},                             // ⇁
    {0x21CC, "\\(\\rightleftharpoons\\)", "\\rightleftharpoons "},                           // ⇌
    {0x21D0, "\\(\\Leftarrow\\)", "\\Leftarrow "},                                           // ⇐
    {0x21D1, "\\(\\Uparrow\\)", "\\Uparrow "},                                               // ⇑
    {0x21D2, "\\(\\Rightarrow\\)", "\\Rightarrow "},                                         // ⇒
    {0x21D3, "\\(\\Downarrow\\)", "\\Downarrow "},                                           // ⇓
    {0x21D4, "\\(\\Leftrightarrow\\)", "\\Leftrightarrow "},                                 // ⇔
    {0x21D5, "\\(\\Updownarrow\\)", "\\Updownarrow "},                                       // ⇕
    {0x2200, "\\(\\forall\\)", "\\forall "},                                                 // ∀
    {0x2202, "\\(\\partial\\)", "\\partial "},                                               // ∂
    {0x2203, "\\(\\exists\\)", "\\exists "},                                                 // ∃
    {0x2204, "\\(\\not\\exists\\)", "\\not\\exists "},                                       // ∄
    {0x2205, "\\(\\emptyset\\)", "\\emptyset "},                                             // ∅
    {0x2206, "\\(\\Delta\\)", "\\Delta "},                                                   // ∆
    {0x2207, "\\(\\nabla\\)", "\\nabla "},                                                   // ∇
    {0x2208, "\\(\\in\\)", "\\in "},                                                         // ∈
    {0x2209, "\\(\\notin\\)", "\\notin "},                                                   // ∉
    {0x220B, "\\(\\ni\\)", "\\ni "},                                                         // ∋
    {0x220C, "\\(\\not\\ni\\)", "\\not\\ni "},                                               // ∌
    {0x220F, "\\(\\prod\\)", "\\prod "},                                                     // ∏
    {0x2210, "\\(\\coprod\\)", "\\coprod "},                                                 // ∐
    {0x2211, "\\(\\sum\\)", "\\sum "},                                                       // ∑
    {0x2212, "\\textminus{}", "-"},                                                          // −
    {0x2213, "\\(\\mp\\)", "\\mp "},                                                         // ∓
    {0x2215, "/", "/"},                                                                      // ∕
    {0x2216, "\\(\\setminus\\)", "\\setminus "},                                             // ∖
    {0x2217, "\\(\\ast\\)", "\\ast "},                                                       // ∗
    {0x2218, "\\(\\circ\\)", "\\circ "},                                                     // ∘
    {0x2219, "\\(\\bullet\\)", "\\bullet "},                                                 // ∙
    {0x221A, "\\(\\surd\\)", "\\surd "},                                                     // √
    {0x221D, "\\(\\propto\\)", "\\propto "},                                                 // ∝
    {0x221E, "\\(\\infty\\)", "\\infty "},                                                   // ∞
    {0x2220, "\\(\\angle\\)", "\\angle "},                                                   // ∠
    {0x2223, "\\(\\mid\\)", "\\mid "},                                                       // ∣
    {0x2224, "\\(\\not\\mid\\)", "\\not\\mid "},                                             // ∤
    {0x2225, "\\(\\parallel\\)", "\\parallel "},                                             // ∥
    {0x2226, "\\(\\not\\parallel\\)", "\\not\\parallel "},                                   // ∦
    {0x2227, "\\(\\wedge\\)", "\\wedge "},                                                   // ∧
    {0x2228, "\\(\\vee\\)", "\\vee "},                                                       // ∨
    {0x2229, "\\(\\cap\\)", "\\cap "},                                                       // ∩
    {0x222A, "\\(\\cup\\)", "\\cup "},                                                       // ∪
    {0x222B, "\\(\\int\\)", "\\int "},                                                       // ∫
    {0x222E, "\\(\\oint\\)", "\\oint "},                                                     // ∮
    {0x223C, "\\(\\sim\\)", "\\sim "},                                                       // ∼
    {0x2240, "\\(\\wr\\)", "\\wr "},                                                         // ≀
    {0x2241, "\\(\\not\\sim\\)", "\\not\\sim "},                                             // ≁
    {0x2243, "\\(\\simeq\\)", "\\simeq "},                                                   // ≃
    {0x2244, "\\(\\not\\simeq\\)", "\\not\\simeq "},                                         // ≄
    {0x2245, "\\(\\cong\\)", "\\cong "},                                                     // ≅
    {0x2247, "\\(\\not\\cong\\)", "\\not\\cong "},                                           // ≇
    {0x2248, "\\(\\approx\\)", "\\approx "},                                                 // ≈
    {0x2249, "\\(\\not\\approx\\)", "\\not\\approx "},                                       // ≉
    {0x224D, "\\(\\asymp\\)", "\\asymp "},                                                   // ≍
    {0x2250, "\\(\\doteq\\)", "\\doteq "},                                                   // ≐
    {0x2260, "\\(\\neq\\)", "\\neq "},                                                       // ≠
    {0x2261, "\\(\\equiv\\)", "\\equiv "},                                                   // ≡
    {0x2262, "\\(\\not\\equiv\\)", "\\not\\equiv "},                                         // ≢
    {0x2264, "\\(\\leq\\)", "\\leq "},                                                       // ≤
    {0x2265, "\\(\\geq\\)", "\\geq "},                                                       // ≥
    {0x226A, "\\(\\ll\\)", "\\ll "},                                                         // ≪
    {0x226B, "\\(\\gg\\)", "\\gg "},                                                         // ≫
    {0x226E, "\\(\\not<\\)", "\\not<"},                                                      // ≮
    {0x226F, "\\(\\not>\\)", "\\not>"},                                                      // ≯
    {0x2270, "\\(\\not\\leq\\)", "\\not\\leq "},                                             // ≰
    {0x2271, "\\(\\not\\geq\\)", "\\not\\geq "},                                             // ≱
    {0x227A, "\\(\\prec\\)", "\\prec "},                                                     // ≺
    {0x227B, "\\(\\succ\\)", "\\succ "},                                                     // ≻
    {0x2282, "\\(\\subset\\)", "\\subset "},                                                 // ⊂
    {0x2283, "\\(\\supset\\)", "\\supset "},                                                 // ⊃
    {0x2284, "\\(\\not\\subset\\)", "\\not\\subset "},                                       // ⊄
    {0x2285, "\\(\\not\\supset\\)", "\\not\\supset "},                                       // ⊅
    {0x2286, "\\(\\subseteq\\)", "\\subseteq "},                                             // ⊆
    {0x2287, "\\(\\supseteq\\)", "\\supseteq "},                                             // ⊇
    {0x2288, "\\(\\not\\subseteq\\)", "\\not\\subseteq "},                                   // ⊈
    {0x2289, "\\(\\not\\supseteq\\)", "\\not\\supseteq "},                                   // ⊉
    {0x228E, "\\(\\uplus\\)", "\\uplus "},                                                   // ⊎
    {0x2291, "\\(\\sqsubseteq\\)", "\\sqsubseteq "},                                         // ⊑
    {0x2292, "\\(\\sqsupseteq\\)", "\\sqsupseteq "},                                         // ⊒
    {0x2293, "\\(\\sqcap\\)", "\\sqcap "},                                                   // ⊓
    {0x2294, "\\(\\sqcup\\)", "\\sqcup "},                                                   // ⊔
    {0x2295, "\\(\\oplus\\)", "\\oplus "},                                                   // ⊕
    {0x2296, "\\(\\ominus\\)", "\\ominus "},                                                 // ⊖
    {0x2297, "\\(\\otimes\\)", "\\otimes "},                                                 // ⊗
    {0x2298, "\\(\\oslash\\)", "\\oslash "},                                                 // ⊘
    {0x2299, "\\(\\odot\\)", "\\odot "},                                                     // ⊙
    {0x22A2, "\\(\\vdash\\)", "\\vdash "},                                                   // ⊢
    {0x22A3, "\\(\\dashv\\)", "\\dashv "},                                                   // ⊣
    {0x22A4, "\\(\\top\\)", "\\top "},                                                       // ⊤
    {0x22A5, "\\(\\perp\\)", "\\perp "},                                                     // ⊥
    {0x22A8, "\\(\\models\\)", "\\models "},                                                 // ⊨
    {0x22C0, "\\(\\bigwedge\\)", "\\bigwedge "},                                             // ⋀
    {0x22C1, "\\(\\bigvee\\)", "\\bigvee "},                                                 // ⋁
    {0x22C2, "\\(\\bigcap\\)", "\\bigcap "},                                                 // ⋂
    {0x22C3, "\\(\\bigcup\\)", "\\bigcup "},                                                 // ⋃
    {0x22C4, "\\(\\diamond\\)", "\\diamond "},                                               // ⋄
    {0x22C5, "\\(\\cdot\\)", "\\cdot "},                                                     // ⋅
    {0x22C6, "\\(\\star\\)", "\\star "},                                                     // ⋆
    {0x22C8, "\\(\\bowtie\\)", "\\bowtie "},                                                 // ⋈
    {0x22EE, "\\(\\vdots\\)", "\\vdots "},                                                   // ⋮
    {0x22EF, "\\(\\cdots\\)", "\\cdots "},                                                   // ⋯
    {0x22F1, "\\(\\ddots\\)", "\\ddots "},                                                   // ⋱
    {0x2308, "\\(\\lceil\\)", "\\lceil "},                                                   // ⌈
    {0x2309, "\\(\\rceil\\)", "\\rceil "},                                                   // ⌉
    {0x230A, "\\(\\lfloor\\)", "\\lfloor "},                                                 // ⌊
    {0x230B, "\\(\\rfloor\\)", "\\rfloor "},                                                 // ⌋
    {0x25B3, "\\(\\bigtriangleup\\)", "\\bigtriangleup "},                                   // △
    {0x25BD, "\\(\\bigtriangledown\\)", "\\bigtriangledown "},                               // ▽
    {0x2605, "\\(\\star\\)", "\\star "},                                                     // ★
    {0x2713, "\\(\\surd\\)", "\\surd "},                                                     // ✓
    {0x2714, "\\(\\surd\\)", "\\surd "},                                                     // ✔
    {0x2717, "\\(\\times\\)", "\\times "},                                                   // ✗
    {0x2718, "\\(\\times\\)", "\\times "},                                                   // ✘
    {0x27F5, "\\(\\longleftarrow\\)", "\\longleftarrow "},                                   // ⟵
    {0x27F6, "\\(\\longrightarrow\\)", "\\longrightarrow "},                                 // ⟶
    {0x27F7, "\\(\\longleftrightarrow\\)", "\\longleftrightarrow "},                         // ⟷
    {0x27F8, "\\(\\Longleftarrow\\)", "\\Longleftarrow "},                                   // ⟸
    {0x27F9, "\\(\\Longrightarrow\\)", "\\Longrightarrow "},                                 // ⟹
    {0x27FA, "\\(\\Longleftrightarrow\\)", "\\Longleftrightarrow "},                         // ⟺
    {0x27FC, "\\(\\longmapsto\\)", "\\longmapsto "},                                         // ⟼
    {0x2A7D, "\\(\\leq\\)", "\\leq "},                                                       // ⩽
    {0x2A7E, "\\(\\geq\\)", "\\geq "},                                                       // ⩾
    {0xFE0E, "{}", "{}"},                   // text presentation selector
    {0xFE0F, "{}", "{}"},                   // emoji presentation selector
    {0xFFFD, "\\textbf{?}", "\\mathbf{?}"}, // replacement character
};

// True only when each code point is strictly greater than the one before, which rules out both a
// misordered entry and a duplicate; with a duplicate, lower_bound would always land on the first
// of the two and the second could never be found. It runs at compile time for the static_assert
// below, so a table edit that breaks the order stops the build instead of making lookups miss.
constexpr bool IsSortedAndUnique() {
    // Starts at 1 so each entry is compared with its predecessor; a table of fewer than two
    // entries passes trivially.
    for (std::size_t I = 1; I < std::size(Symbols); ++I)
        if (Symbols[I - 1].CodePoint >= Symbols[I].CodePoint)
            return false;
    return true;
}
// A new symbol therefore goes at its code point's place, for example U+2201 between the entries
// for U+2200 and U+2202.
static_assert(IsSortedAndUnique(), "FindSymbol's binary search needs code point order");

} // namespace

// Returns a pointer into Symbols, which lives for the whole program, or nullptr where the code
// point has no entry, at a cost of about log2 of the entry count comparisons. Looking up U+2201,
// which has no entry, lower_bound lands on U+2202, the first entry not below it; the code points
// differ, so the answer is nullptr.
const TSymbol* FindSymbol(char32_t CodePoint) {
    const TSymbol* const End = std::end(Symbols);
    // The comparator takes the element first and the sought value second, the order lower_bound
    // passes them in, so a bare char32_t is searched for without building a TSymbol.
    const TSymbol* const It =
        std::lower_bound(std::begin(Symbols), End, CodePoint,
                         [](const TSymbol& S, char32_t C) { return S.CodePoint < C; });
    // It equals End for any code point above the last entry, U+FFFD, such as U+1F600, so End is
    // tested before It is dereferenced; otherwise It names the smallest entry at or above
    // CodePoint and only an exact match counts.
    return It != End && It->CodePoint == CodePoint ? It : nullptr;
}

// True for printable ASCII from U+0020 to U+007E as well as for the listed characters from U+00A0
// up; false for control characters, for everything above the Basic Multilingual Plane, and for any
// code point the ranges leave out, such as U+0126.
bool TypesetsAsIs(char32_t CodePoint) {
    // The comparison with PlaneSize comes first and && skips the lookup when it fails, so
    // supplementary code points never index past AsIsBits. The shift brings the code point's bit
    // to position 0 and & 1 isolates it: for U+00E9, word 3 is shifted right by 41.
    return CodePoint < PlaneSize && (AsIsBits[CodePoint / 64] >> (CodePoint % 64) & 1) != 0;
}

// Reads one UTF-8 sequence starting at P, stores its code point and returns its length, 1 to 4. It
// returns 0, leaving CodePoint as it was, for a byte that cannot start a sequence, a sequence cut
// short by End, a byte that is not a continuation, an overlong form, a surrogate or a value past
// U+10FFFF. P must be below End, since the lead byte is read before any length check, and a 0
// tells the caller neither which case it was nor how many bytes to skip.
std::size_t DecodeUtf8(const char* P, const char* End, char32_t& CodePoint) {
    // Cast to unsigned char so bytes from 0x80 up compare as 128 to 255 and not as negative values
    // where char is signed.
    const auto Lead = static_cast<unsigned char>(*P);
    // Bytes 00 to 7F are whole characters on their own, NUL included, and need no further checks.
    if (Lead < 0x80) {
        CodePoint = Lead;
        return 1;
    }
    // Length is the sequence's byte count, C collects the payload bits, and Least is the smallest
    // code point that needs Length bytes, used below to reject overlong forms.
    std::size_t Length;
    char32_t C;
    char32_t Least;
    // Bytes 80 to BF only continue a sequence, and C0 or C1 would lead a two-byte form of a value
    // below 0x80, which must be one byte; both give 0.
    if (Lead < 0xC2) { // a continuation byte, or a lead that can only be overlong
        return 0;
    } else if (Lead < 0xE0) {
        // C2 to DF lead two bytes, the lead carrying 5 payload bits, for values 0x80 to 0x7FF.
        Length = 2;
        C = Lead & 0x1F;
        Least = 0x80;
    } else if (Lead < 0xF0) {
        // E0 to EF lead three bytes with 4 bits from the lead, for values 0x800 to 0xFFFF; E0 with
        // a low second byte is overlong and is caught by Least, ED with a high one is a surrogate
        // and is caught by the final test.
        Length = 3;
        C = Lead & 0x0F;
        Least = 0x800;
    } else if (Lead < 0xF5) {
        // F0 to F4 lead four bytes with 3 bits from the lead; F4 followed by 90 or more still
        // exceeds U+10FFFF and fails the final range test.
        Length = 4;
        C = Lead & 0x07;
        Least = 0x10000;
    } else {
        // Leads from F5 up could only encode values past U+10FFFF, and FE and FF lead nothing in
        // UTF-8.
        return 0;
    }
    // A sequence cut short by End gives 0 before any byte past End is read; by the result alone
    // the caller cannot tell this from malformed bytes.
    if (static_cast<std::size_t>(End - P) < Length)
        return 0;
    // Each continuation byte adds 6 bits. For 中 (E4 B8 AD) the lead gives C = 4; B8 adds 0x38,
    // making 0x138; AD adds 0x2D, making 0x4E2D, and 3 is returned.
    for (std::size_t I = 1; I < Length; ++I) {
        const auto B = static_cast<unsigned char>(P[I]);
        // The top two bits must be 10; an ASCII byte or a new lead here means the sequence ended
        // early, as with C3 followed by 41.
        if ((B & 0xC0) != 0x80)
            return 0;
        // The shift by 6 makes room for the new byte's low 6 bits; at most 3 + 18 = 21 bits build
        // up, so char32_t cannot overflow.
        C = C << 6 | (B & 0x3F);
    }
    // Three rules of well-formed UTF-8: the shortest form (E0 80 80 decodes to 0, below a Least of
    // 0x800), at most U+10FFFF (F4 90 80 80 gives 0x110000), and no surrogate (ED A0 80 gives
    // 0xD800). Each breach gives 0.
    if (C < Least || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
        return 0;
    CodePoint = C;
    // The length is the number of bytes the sequence occupies, so P + Length is where the next one
    // starts.
    return Length;
}

// Returns the whole Symbols table in ascending code point order, built from its begin and end
// pointers, so exactly the entries FindSymbol can find are listed, each once.
TSymbols AllSymbols() {
    return {std::begin(Symbols), std::end(Symbols)};
}
