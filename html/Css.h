// The little of CSS that a spreadsheet's HTML uses for what we keep: bold,
// italic and underline from declaration blocks (a style attribute, a rule of
// a <style> block), and rules of simple selectors only ("td", ".x65",
// "td.x65"). A sheet collects rules in the order it is given them; what it
// says of an element is applied to the format inherited from its parent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// ASCII white space, the same five bytes in HTML and in CSS.
inline bool IsAsciiSpace(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\f' || C == '\r';
}
std::string_view TrimAsciiSpace(std::string_view S);

struct TFormat {
    bool Bold = false, Italic = false, Underline = false;
};

// What one CSS declaration block says of the three properties we keep.
struct TFormatChange {
    std::optional<bool> Bold, Italic, Underline;
    bool Empty() const { return !Bold && !Italic && !Underline; }
    // What Later says wins.
    void Then(const TFormatChange& Later) {
        if (Later.Bold)
            Bold = Later.Bold;
        if (Later.Italic)
            Italic = Later.Italic;
        if (Later.Underline)
            Underline = Later.Underline;
    }
    void ApplyTo(TFormat& F) const {
        if (Bold)
            F.Bold = *Bold;
        if (Italic)
            F.Italic = *Italic;
        // Decorations add up: an inner element cannot take its parent's away.
        if (Underline)
            F.Underline = F.Underline || *Underline;
    }
};

// "font-weight: bold; font-style: italic" and the like.
TFormatChange ParseDeclarations(std::string_view Block);

class TStyleSheet {
public:
    // Adds the rules of one style sheet's text; comments and at-rules are
    // skipped, as are selectors beyond the simple ones.
    void Parse(std::string_view Text);
    // The rules for an element of tag Name with the class attribute Classes.
    void ApplyTo(std::string_view Name, std::string_view Classes, TFormat& Format) const;

private:
    void AddRule(std::string_view Selector, const TFormatChange& Change);

    std::unordered_map<std::string, TFormatChange> ByTag;
    std::unordered_map<std::string, std::vector<std::pair<std::string, TFormatChange>>> ByClass;
};
