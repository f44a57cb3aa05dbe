/*
 * Parses the CSS that HTML cells carry into TFormatChange values and merges them.
 * ParseDeclarations reads one block into a change whose properties stay unset where the block says
 * nothing, and ParseColor and ParseRgb give its colours as 0xRRGGBB. TStyleSheet::Parse strips
 * comments and cuts the sheet into selector lists and blocks. AddRule files each simple selector's
 * change by tag, or by class with a running rule number. CascadeRules then merges, for one
 * element, its tag's rules and its classes' rules with Then, and ApplyTo lays the result over the
 * inherited TFormat.
 */
#include "Css.h"

#include <algorithm>

// Strips only the five ASCII space bytes from both ends and keeps every other byte; a string of
// nothing else becomes empty.
std::string_view TrimAsciiSpace(std::string_view S) {
    while (!S.empty() && IsAsciiSpace(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && IsAsciiSpace(S.back()))
        S.remove_suffix(1);
    return S;
}

namespace {

// Lower-cases A to Z only and copies every other byte, so UTF-8 sequences pass through unchanged.
std::string Lower(std::string_view S) {
    std::string L(S);
    for (char& C : L)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return L;
}

// True only for one or more decimal digits, with no sign, point or unit, so "+700" and "700.0" are
// not numbers here.
bool IsNumber(std::string_view Value) {
    return !Value.empty() &&
           std::all_of(Value.begin(), Value.end(), [](char C) { return C >= '0' && C <= '9'; });
}

bool IsWeightBold(std::string_view Value) {
    // Digit strings compare as text, which matches numeric order only at equal length: at three
    // digits "600" to "999" are bold and "599" is not, and longer strings such as "1000" are bold.
    if (IsNumber(Value))
        return Value.size() > 3 || (Value.size() == 3 && Value >= "600");
    return Value == "bold" || Value == "bolder";
}

bool IsWeight(std::string_view Value) {
    // The values font-weight accepts here; any other, such as "inherit", leaves Bold unset rather
    // than clearing it.
    return IsNumber(Value) || IsWeightBold(Value) || Value == "normal" || Value == "lighter";
}

bool IsSlanted(std::string_view Value) {
    // rfind at 0 tests for a prefix, so "oblique 10deg" also counts.
    return Value == "italic" || Value.rfind("oblique", 0) == 0;
}

// text-align's keywords, left to right. The initial value, "start", is no
// alignment of the document's own: browsers copy it onto tables, and a
// <th> below it is still centred. Nothing for "inherit" and what we do not
// know, which leave the inherited alignment.
std::optional<TCellAlignment> AlignmentOf(std::string_view Value) {
    if (Value == "start" || Value == "initial")
        return caColumn;
    // "justify" is taken as left; the prefixed keywords are the engines' own spellings of the same
    // three.
    if (Value == "left" || Value == "justify" || Value == "-webkit-left" || Value == "-moz-left")
        return caLeft;
    if (Value == "center" || Value == "-webkit-center" || Value == "-moz-center")
        return caCenter;
    if (Value == "right" || Value == "end" || Value == "-webkit-right" || Value == "-moz-right")
        return caRight;
    return std::nullopt;
}

// The bytes a simple selector's tag and class may hold; any other, such as a space, "#", ":", "*"
// or a second ".", makes AddRule drop the selector.
bool IsNameChar(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' ||
           C == '_';
}

// The value of one hex digit in either case, -1 for any other byte.
int HexDigit(char C) {
    return C >= '0' && C <= '9'   ? C - '0'
           : C >= 'a' && C <= 'f' ? C - 'a' + 10
           : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                  : -1;
}

// The three or four numbers of rgb() and rgba(), each 0 to 255 or a
// percentage.
std::optional<std::uint32_t> ParseRgb(std::string_view Arguments) {
    // Channels shift in from the right, so after three words Color is 0xRRGGBB: "255, 128, 0"
    // gives 0xFF8000.
    std::uint32_t Color = 0;
    int Count = 0;
    while (!Arguments.empty()) {
        // Words end at a comma, a space or "/", so "1,2,3" and "1 2 3 / 0.5" give the same
        // numbers; runs of separators leave empty words, which are skipped.
        const std::size_t End = std::min(Arguments.find_first_of(", /"), Arguments.size());
        const std::string_view Word = Arguments.substr(0, End);
        Arguments.remove_prefix(std::min(End + 1, Arguments.size()));
        if (Word.empty())
            continue;
        // Any other alpha, such as 0.5, keeps the colour opaque, and whatever follows it is not
        // read.
        if (++Count == 4) // the alpha: transparent at 0
            return Word == "0" || Word == "0%" ? std::optional<std::uint32_t>(NoColor)
                                               : std::optional<std::uint32_t>(Color);
        // Value accumulates the number; Scale stays 0 before the point and then holds the power of
        // ten of the last fraction digit, so "12.5" gives 12 + 5 / 10.
        double Value = 0, Scale = 0;
        bool Digits = false;
        for (std::size_t I = 0; I < Word.size(); ++I) {
            const char C = Word[I];
            if (C >= '0' && C <= '9') {
                Value = Scale ? Value + (C - '0') / (Scale *= 10) : Value * 10 + (C - '0');
                Digits = true;
            } else if (C == '.' && !Scale) {
                // A second point finds Scale already set and falls to the rejection below.
                Scale = 1;
            } else if (C == '%' && I + 1 == Word.size()) {
                // A percentage of 255, accepted only as the last byte: "50%" becomes 127.5, and
                // rounding at packing makes it 128.
                Value = Value * 255 / 100;
            } else {
                // A sign, an exponent or a unit makes the whole colour unknown.
                return std::nullopt;
            }
        }
        // A word without digits, such as "." or "%", is rejected.
        if (!Digits || Count > 3)
            return std::nullopt;
        // Adding 0.5 before the truncating conversion rounds to nearest, and values above 255 are
        // clamped, so "300" gives 0xFF.
        Color = Color << 8 | static_cast<std::uint32_t>(std::min(Value + 0.5, 255.0));
    }
    // Fewer than three numbers is no colour; exactly three is opaque.
    return Count >= 3 ? std::optional<std::uint32_t>(Color) : std::nullopt;
}

} // namespace

std::optional<std::uint32_t> ParseColor(std::string_view Value) {
    // Lower-casing first lets "#FF0000", "RGB(" and "Red" match the lower-case forms below.
    const std::string Name = Lower(TrimAsciiSpace(Value));
    // Only the three- and six-digit hex forms are read; any other length, such as "#rgba", falls
    // through to the name table and finds nothing.
    if (!Name.empty() && Name[0] == '#' && (Name.size() == 4 || Name.size() == 7)) {
        std::uint32_t Color = 0;
        for (std::size_t I = 1; I < Name.size(); ++I) {
            const int Digit = HexDigit(Name[I]);
            if (Digit < 0)
                return std::nullopt;
            // In the short form each digit fills a whole byte, d * 17 being 0xdd: "#f80" gives
            // 0xFF, 0x88 and 0x00, that is 0xFF8800. In the long form each digit adds four bits.
            Color = Color << (Name.size() == 4 ? 8 : 4) |
                    static_cast<std::uint32_t>(Name.size() == 4 ? Digit * 17 : Digit);
        }
        return Color;
    }
    if (Name.rfind("rgb(", 0) == 0 || Name.rfind("rgba(", 0) == 0) {
        // The arguments lie between the first "(" and the last ")"; without a ")" there is no
        // colour.
        const std::size_t Open = Name.find('('), Close = Name.rfind(')');
        if (Close == std::string::npos || Close < Open)
            return std::nullopt;
        return ParseRgb(std::string_view(Name).substr(Open + 1, Close - Open - 1));
    }
    // Built once, on the first call that gets this far; its keys are lower-case, as Name is.
    static const std::unordered_map<std::string_view, std::uint32_t> Names = {
        {"transparent", NoColor}, {"black", 0x000000},   {"white", 0xFFFFFF},
        {"red", 0xFF0000},        {"green", 0x008000},   {"blue", 0x0000FF},
        {"yellow", 0xFFFF00},     {"gray", 0x808080},    {"grey", 0x808080},
        {"silver", 0xC0C0C0},     {"maroon", 0x800000},  {"navy", 0x000080},
        {"purple", 0x800080},     {"teal", 0x008080},    {"olive", 0x808000},
        {"lime", 0x00FF00},       {"aqua", 0x00FFFF},    {"cyan", 0x00FFFF},
        {"fuchsia", 0xFF00FF},    {"magenta", 0xFF00FF}, {"orange", 0xFFA500},
    };
    const auto Found = Names.find(Name);
    return Found == Names.end() ? std::nullopt : std::optional<std::uint32_t>(Found->second);
}

// "font-weight: bold; font-style: italic" and the like.
TFormatChange ParseDeclarations(std::string_view Block) {
    // Each property stays unset unless a declaration sets it, and a later declaration of the same
    // property overwrites an earlier one.
    TFormatChange Change;
    while (!Block.empty()) {
        // Declarations end at ";", and the last may lack one; pieces without ":" are skipped.
        const std::size_t End = std::min(Block.find(';'), Block.size());
        const std::string_view Declaration = Block.substr(0, End);
        Block.remove_prefix(std::min(End + 1, Block.size()));
        const std::size_t Colon = Declaration.find(':');
        if (Colon == std::string_view::npos)
            continue;
        const std::string Property = Lower(TrimAsciiSpace(Declaration.substr(0, Colon)));
        std::string Value = Lower(TrimAsciiSpace(Declaration.substr(Colon + 1)));
        // Cutting at "!" drops "!important", so such a declaration counts like any other.
        if (const std::size_t Bang = Value.find('!'); Bang != std::string::npos)
            Value = std::string(TrimAsciiSpace(std::string_view(Value).substr(0, Bang)));
        // A weight IsWeight does not accept, such as "inherit", leaves Bold unset.
        if (Property == "font-weight" && IsWeight(Value)) {
            Change.Bold = IsWeightBold(Value);
        } else if (Property == "font-style") {
            // Any value sets Italic, true only for a slanted one.
            Change.Italic = IsSlanted(Value);
        } else if (Property == "text-decoration" || Property == "text-decoration-line") {
            // Either sets every line: what it does not name, this element
            // does not draw.
            if (Value != "inherit") {
                // A substring test, so "underline line-through" sets both and "none" clears both.
                Change.Underline = Value.find("underline") != std::string::npos;
                Change.Strike = Value.find("line-through") != std::string::npos;
            }
        } else if (Property == "vertical-align") {
            // Every value other than "super" and "sub", "baseline" among them, gives vaOther, for
            // which ApplyTo adds nothing.
            if (Value != "inherit")
                Change.Vertical = Value == "super" ? vaSuper : Value == "sub" ? vaSub : vaOther;
        } else if (Property == "text-align") {
            if (const std::optional<TCellAlignment> Alignment = AlignmentOf(Value))
                Change.Alignment = Alignment;
        } else if (Property == "color") {
            // An unreadable colour leaves the property unset rather than resetting it;
            // "transparent" sets NoColor.
            if (const std::optional<std::uint32_t> Color = ParseColor(Value))
                Change.Color = Color;
        } else if (Property == "background-color") {
            if (const std::optional<std::uint32_t> Color = ParseColor(Value))
                Change.Background = Color;
        } else if (Property == "background" && Value != "inherit") {
            // The shorthand resets the colour where it names none.
            Change.Background = NoColor;
            // The value is cut at spaces, and the last word that reads as a colour wins:
            // "url(x.png) red no-repeat" gives red.
            for (std::string_view Rest = Value; !Rest.empty();) {
                const std::size_t Space = std::min(Rest.find(' '), Rest.size());
                if (const std::optional<std::uint32_t> Color = ParseColor(Rest.substr(0, Space)))
                    Change.Background = Color;
                Rest.remove_prefix(std::min(Space + 1, Rest.size()));
            }
        } else if (Property == "display") {
            // Any other display value, such as "block", sets Hidden to false; an empty value
            // leaves it unset.
            if (!Value.empty() && Value != "inherit")
                Change.Hidden = Value == "none";
        } else if (Property == "visibility") {
            // Other values leave Invisible unset.
            if (Value == "hidden" || Value == "collapse" || Value == "visible")
                Change.Invisible = Value != "visible";
        } else if (Property == "font") {
            // The shorthand resets what it does not name.
            bool Bold = false, Italic = false;
            std::string_view Rest = Value;
            // Each space-separated word is tested, so "italic bold 12px Arial" sets both and "12px
            // serif" clears both.
            while (!Rest.empty()) {
                const std::size_t Space = std::min(Rest.find(' '), Rest.size());
                const std::string_view Word = Rest.substr(0, Space);
                Rest.remove_prefix(std::min(Space + 1, Rest.size()));
                Bold = Bold || IsWeightBold(Word);
                Italic = Italic || IsSlanted(Word);
            }
            Change.Bold = Bold;
            Change.Italic = Italic;
        }
    }
    return Change;
}

// Only properties that Later sets overwrite; unset ones keep this change's value.
void TFormatChange::Then(const TFormatChange& Later) {
    EachProperty(*this, Later, [](auto& Field, const auto& From, std::size_t) {
        if (From)
            Field = From;
    });
}

// The same merge as Then, except that each property Rule sets also records Number, the rule's
// position among the sheet's class rules.
void TStyleSheet::TNumberedChange::Add(const TFormatChange& Rule, std::uint32_t Number) {
    EachProperty(Change, Rule, [this, Number](auto& Field, const auto& From, std::size_t I) {
        if (From) {
            Field = From;
            Numbers[I] = Number;
        }
    });
}

// Set properties overwrite the inherited format, so a false clears an inherited bold or italic;
// Hidden is not applied here.
void TFormatChange::ApplyTo(TFormat& F) const {
    if (Bold)
        F.Bold = *Bold;
    if (Italic)
        F.Italic = *Italic;
    if (Invisible)
        F.Invisible = *Invisible;
    if (Alignment)
        F.Alignment = *Alignment;
    if (Color)
        F.Color = *Color;
    if (Background)
        F.Background = *Background;
    // Decorations and raising add up: an inner element cannot take its
    // parent's away. Stores only where they add, as most elements add none.
    if (Underline.value_or(false))
        F.Underline = true;
    if (Strike.value_or(false))
        F.Strike = true;
    // vaOther leaves both flags as inherited.
    if (Vertical == vaSuper)
        F.Superscript = true;
    else if (Vertical == vaSub)
        F.Subscript = true;
}

void TStyleSheet::Parse(std::string_view Text) {
    std::string Clean; // without comments
    for (std::size_t I = 0; I < Text.size();) {
        if (Text.compare(I, 2, "/*") == 0) {
            const std::size_t End = Text.find("*/", I + 2);
            I = End == std::string_view::npos ? Text.size() : End + 2;
        } else {
            Clean += Text[I++];
        }
    }
    std::string_view Rest = Clean;
    while (!Rest.empty()) {
        // Text after the last block, with no "{", is ignored.
        const std::size_t Open = Rest.find('{');
        if (Open == std::string_view::npos)
            break;
        const std::string_view Selectors = TrimAsciiSpace(Rest.substr(0, Open));
        // The block's end, past blocks nested in at-rules.
        std::size_t Close = Open + 1;
        int Depth = 1;
        // Depth counts braces, so for "@media print { td { } }" Close ends past the outer "}".
        for (; Close < Rest.size() && Depth > 0; ++Close)
            Depth += Rest[Close] == '{' ? 1 : Rest[Close] == '}' ? -1 : 0;
        // With the block closed, Close is one past its "}", hence the 2: for "td{b}" Open is 2 and
        // Close is 5, and the block is the one byte "b". An unclosed block runs to the end.
        const std::string_view Block = Rest.substr(Open + 1, Close - Open - (Depth == 0 ? 2 : 1));
        Rest.remove_prefix(std::min(Close, Rest.size()));
        // At-rules are skipped with all they hold, nested rules included.
        if (Selectors.empty() || Selectors.front() == '@')
            continue;
        const TFormatChange Change = ParseDeclarations(Block);
        // A block with nothing kept adds no rule, so it takes no rule number either.
        if (Change.Empty())
            continue;
        std::string_view List = Selectors;
        // Each selector of a list gets the same change, in order, as a rule of its own.
        while (!List.empty()) {
            const std::size_t Comma = std::min(List.find(','), List.size());
            AddRule(TrimAsciiSpace(List.substr(0, Comma)), Change);
            List.remove_prefix(std::min(Comma + 1, List.size()));
        }
    }
}

void TStyleSheet::CascadeRules(std::string_view Name, std::string_view Classes,
                               TFormatChange& Into) const {
    // Tag rules go first and classes after, so a class rule beats a tag rule for the same property
    // whatever their order in the sheet. The emptiness tests avoid building a key string.
    if (!ByTag.empty())
        if (const auto Found = ByTag.find(std::string(Name)); Found != ByTag.end())
            Into.Then(Found->second);
    if (ByClass.empty())
        return;
    // Classes are applied in the order the attribute lists them, so where two classes set one
    // property, the one listed later wins.
    while (!Classes.empty()) {
        while (!Classes.empty() && IsAsciiSpace(Classes.front()))
            Classes.remove_prefix(1);
        std::size_t End = 0;
        while (End < Classes.size() && !IsAsciiSpace(Classes[End]))
            ++End;
        if (End > 0)
            if (const auto Found = ByClass.find(std::string(Classes.substr(0, End)));
                Found != ByClass.end()) {
                const TClassRules& Class = Found->second;
                // For one class, its any-tag rules and its rules for this tag merge by rule
                // number, the later in the sheet winning. With ".x{font-weight:bold}
                // td.x{font-weight:normal}", numbered 1 and 2, a td is not bold; with the two
                // swapped, it is. A property the tag rules never set has number 0 and never wins.
                TFormatChange Merged = Class.AnyTag.Change;
                if (!Class.ByTag.empty())
                    if (const auto Tag = Class.ByTag.find(std::string(Name));
                        Tag != Class.ByTag.end())
                        EachProperty(Merged, Tag->second.Change,
                                     [&](auto& Field, const auto& From, std::size_t I) {
                                         if (Tag->second.Numbers[I] > Class.AnyTag.Numbers[I])
                                             Field = From;
                                     });
                Into.Then(Merged);
            }
        Classes.remove_prefix(End);
    }
}

void TStyleSheet::AddRule(std::string_view Selector, const TFormatChange& Change) {
    // Only the first "." splits, so "td.a.b" leaves the class "a.b", which fails the name test and
    // is dropped.
    const std::size_t Dot = Selector.find('.');
    const std::string_view Tag = Selector.substr(0, Dot);
    const std::string_view Class =
        Dot == std::string_view::npos ? std::string_view() : Selector.substr(Dot + 1);
    if (!std::all_of(Tag.begin(), Tag.end(), IsNameChar) ||
        !std::all_of(Class.begin(), Class.end(), IsNameChar))
        return;
    // Tag rules merge at once, later over earlier, keyed lower-case. Class names keep their case
    // and so match the class attribute case-sensitively.
    if (Dot == std::string_view::npos) {
        // An empty selector adds nothing, and neither does a bare ".".
        if (!Tag.empty())
            ByTag[Lower(Tag)].Then(Change);
    } else if (!Class.empty()) {
        TClassRules& Rules = ByClass[std::string(Class)];
        // Counts class rules across the whole sheet, only for selectors kept, so numbers compare
        // between a class's any-tag and per-tag rules.
        ++RuleCount;
        if (Tag.empty())
            Rules.AnyTag.Add(Change, RuleCount);
        else
            Rules.ByTag[Lower(Tag)].Add(Change, RuleCount);
    }
}
