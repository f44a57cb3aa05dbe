// Documents built to make an HTML reader slow or greedy, each of about a
// given size: the forms that were quadratic or unbounded in one reader or
// another. The tests convert each under an address-space limit; the
// benchmark times each against a normal table of its size.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

struct THostileHtml {
    const char* Name;
    std::string (*Make)(std::size_t Bytes);
    // The filter's message where the document is refused; null where it
    // converts.
    const char* Refusal;
};

// For GoogleTest's names of the cases.
inline void PrintTo(const THostileHtml& C, std::ostream* Out) {
    *Out << C.Name;
}

namespace HostileHtmlForms {

inline std::string Repeated(std::string Head, const std::string& Unit, std::size_t Bytes,
                            const std::string& Tail = "") {
    while (Head.size() + Tail.size() < Bytes)
        Head += Unit;
    return Head + Tail;
}

// The same attribute a million times over on one cell: the standard keeps
// the first.
inline std::string ManyAttributes(std::size_t Bytes) {
    return Repeated("<table><tr><td", " rowspan=2", Bytes, ">x</td></table>");
}

// Elements nested ever deeper, each followed by an end tag that names an
// element open far below, across a block it may not close.
inline std::string DeepNestingStrayEnds(std::size_t Bytes) {
    return Repeated("<table><tr><td><i><div>", "<b></i>", Bytes, "tief</table>");
}

// As many rules of one class as cells that carry it.
inline std::string ClassRulesOnCells(std::size_t Bytes) {
    const std::string Rule = ".c{font-weight:bold}td.c{font-style:italic}";
    const std::string Cell = "<tr><td class=c>x";
    const std::size_t Pairs = Bytes / (Rule.size() + Cell.size());
    std::string Html = "<style>";
    for (std::size_t I = 0; I < Pairs; ++I)
        Html += Rule;
    Html += "</style><table>";
    for (std::size_t I = 0; I < Pairs; ++I)
        Html += Cell;
    return Html + "</table>";
}

inline std::string UnclosedComment(std::size_t Bytes) {
    return Repeated("<table><tr><td>x</table><!--", "- -- -!", Bytes);
}

inline std::string UnclosedRawText(std::size_t Bytes) {
    return Repeated("<table><tr><td>x</table><style>", "</styl</s <", Bytes);
}

inline std::string CharacterReferences(std::size_t Bytes) {
    return Repeated("<table><tr><td>", "&amp;&#x41;&notit;&#99999999;&ampx&xyz;", Bytes,
                    "</table>");
}

// Cells that each reach as far as the standard lets them.
inline std::string SpansAtTheCaps(std::size_t Bytes) {
    return Repeated("<table>", "<tr><td colspan=1000 rowspan=65534>", Bytes, "</table>");
}

// A cell of rowspan 0 as wide as a span may be, over empty rows.
inline std::string GrowingSpanOverRows(std::size_t Bytes) {
    return Repeated("<table><tr><td colspan=1000 rowspan=0>x", "<tr>", Bytes, "</table>");
}

// Bytes that are no UTF-8 in text, names, attribute values and rules.
inline std::string InvalidUtf8(std::size_t Bytes) {
    return Repeated("<style>.\xC3{font-weight:bold}</style><table>",
                    "<tr><td class=\xC3>\xC3(\xE0\x80<td title='\xED\xA0\x80'>\xF0\x9F<t\xFF"
                    "d>\xC0\xAF<td \xF4\x90=x>\x80",
                    Bytes, "</table>");
}

// One cell of the byte whose escape is the longest: its LaTeX, 18 times
// its size, must go out in lines rather than be held whole.
inline std::string HugeCell(std::size_t Bytes) {
    return Repeated("<table><tr><td>", "^", Bytes, "</table>");
}

} // namespace HostileHtmlForms

inline const THostileHtml HostileHtml[] = {
    {"ManyAttributes", HostileHtmlForms::ManyAttributes, nullptr},
    {"DeepNestingStrayEnds", HostileHtmlForms::DeepNestingStrayEnds, nullptr},
    {"ClassRulesOnCells", HostileHtmlForms::ClassRulesOnCells, nullptr},
    {"UnclosedComment", HostileHtmlForms::UnclosedComment, nullptr},
    {"UnclosedRawText", HostileHtmlForms::UnclosedRawText, nullptr},
    {"CharacterReferences", HostileHtmlForms::CharacterReferences, nullptr},
    {"SpansAtTheCaps", HostileHtmlForms::SpansAtTheCaps, "its table has more than 16777216 cells"},
    {"GrowingSpanOverRows", HostileHtmlForms::GrowingSpanOverRows,
     "its table has more than 16777216 cells"},
    {"InvalidUtf8", HostileHtmlForms::InvalidUtf8, nullptr},
    {"HugeCell", HostileHtmlForms::HugeCell, nullptr},
};
