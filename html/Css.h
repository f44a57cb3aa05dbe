// The little of CSS that a spreadsheet's HTML uses for what we keep: bold,
// italic, underline, line-through, raised and lowered text, alignment and
// whether an element is shown at all, from declaration blocks (a style
// attribute, a rule of a <style> block), and rules of simple selectors only
// ("td", ".x65", "td.x65"). A sheet collects rules in the order it is given
// them. What all of them say of one element, from the browser's defaults to
// its style attribute, is combined first, the later winning, and then
// applied to the format inherited from its parent.
#pragma once

#include "conversion/Grid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// ASCII white space, the same five bytes in HTML and in CSS.
inline bool IsAsciiSpace(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\f' || C == '\r';
}
std::string_view TrimAsciiSpace(std::string_view S);

// What an element's text takes from it and from the elements around it.
struct TFormat {
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    bool Superscript = false, Subscript = false;
    bool Invisible = false; // visibility: hidden, which a child may undo
    TCellAlignment Alignment = caColumn;
    // A cell's background passes to the cells of a row or table that has it.
    std::uint32_t Color = NoColor, Background = NoColor;
};

enum TVerticalAlign : std::uint8_t { vaOther, vaSuper, vaSub };

// What declaration blocks say of the properties we keep.
struct TFormatChange {
    std::optional<bool> Bold, Italic, Underline, Strike, Invisible;
    std::optional<TVerticalAlign> Vertical;
    std::optional<TCellAlignment> Alignment;
    std::optional<std::uint32_t> Color, Background; // NoColor for transparent
    // display: none. Not inherited, and no child can undo it: the caller
    // hides the element with all it holds.
    std::optional<bool> Hidden;

    bool Empty() const {
        return !Bold && !Italic && !Underline && !Strike && !Invisible && !Vertical && !Alignment &&
               !Color && !Background && !Hidden;
    }
    // What Later says wins.
    void Then(const TFormatChange& Later);
    void ApplyTo(TFormat& F) const;
};

// Calls Do(its field, From's field) for each property, with the index of
// the property: the one list of them that merging goes by.
inline constexpr std::size_t PropertyCount = 10;
template <class TDo> void EachProperty(TFormatChange& Into, const TFormatChange& From, TDo Do) {
    Do(Into.Bold, From.Bold, 0);
    Do(Into.Italic, From.Italic, 1);
    Do(Into.Underline, From.Underline, 2);
    Do(Into.Strike, From.Strike, 3);
    Do(Into.Invisible, From.Invisible, 4);
    Do(Into.Vertical, From.Vertical, 5);
    Do(Into.Alignment, From.Alignment, 6);
    Do(Into.Hidden, From.Hidden, 7);
    Do(Into.Color, From.Color, 8);
    Do(Into.Background, From.Background, 9);
}

// "font-weight: bold; font-style: italic" and the like.
TFormatChange ParseDeclarations(std::string_view Block);

// A colour as CSS and the bgcolor and color attributes write it: "#rgb",
// "#rrggbb", "rgb(r, g, b)", "rgba(...)" and the basic names; NoColor for
// "transparent", nothing for what we do not know.
std::optional<std::uint32_t> ParseColor(std::string_view Value);

class TStyleSheet {
public:
    // Adds the rules of one style sheet's text; comments and at-rules are
    // skipped, as are selectors beyond the simple ones.
    void Parse(std::string_view Text);
    // Adds to Into, in turn, the rules for an element of tag Name with the
    // class attribute Classes.
    void Cascade(std::string_view Name, std::string_view Classes, TFormatChange& Into) const {
        // Inline: most sheets hold no rule we keep, and the call cost more than the test.
        if (MayApply(Classes))
            CascadeRules(Name, Classes, Into);
    }
    // Whether a rule may apply to an element with the class attribute Classes.
    bool MayApply(std::string_view Classes) const {
        return !ByTag.empty() || (!ByClass.empty() && !Classes.empty());
    }

private:
    void CascadeRules(std::string_view Name, std::string_view Classes, TFormatChange& Into) const;
    void AddRule(std::string_view Selector, const TFormatChange& Change);

    // What a class's rules say, each property with the number of the rule
    // that said it last, so that the rules for any tag and those for one
    // tag merge in their order without walking them.
    struct TNumberedChange {
        TFormatChange Change;
        std::uint32_t Numbers[PropertyCount] = {};
        void Add(const TFormatChange& Rule, std::uint32_t Number);
    };
    struct TClassRules {
        TNumberedChange AnyTag;
        std::unordered_map<std::string, TNumberedChange> ByTag;
    };

    std::unordered_map<std::string, TFormatChange> ByTag;
    std::unordered_map<std::string, TClassRules> ByClass;
    std::uint32_t RuleCount = 0;
};
