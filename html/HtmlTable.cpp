#include "HtmlTable.h"

#include "Css.h"
#include "HtmlTokenizer.h"
#include "TableModel.h"
#include "conversion/FlatArray.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

enum class TKind {
    Other,
    Table,
    Group, // thead, tbody, tfoot
    Row,
    Cell,
    HeaderCell,
    Caption,
    Break,
    Block,  // ends a line inside a cell
    Hidden, // nothing inside is shown
    Style,  // hidden, and its text is a style sheet
    Shown,  // shows something though it holds no text
    Bold,
    Italic,
    Underline,
    Strike,
    Superscript,
    Subscript,
    Font, // its color attribute colours the text
};

// An element's kind, and whether it has no end tag and so holds nothing.
struct TTag {
    TKind Kind = TKind::Other;
    bool Void = false;
};

TTag TagOf(std::string_view Name) {
    static const std::unordered_map<std::string_view, TTag> Tags = {
        {"table", {TKind::Table, false}},      {"thead", {TKind::Group, false}},
        {"tbody", {TKind::Group, false}},      {"tfoot", {TKind::Group, false}},
        {"tr", {TKind::Row, false}},           {"td", {TKind::Cell, false}},
        {"th", {TKind::HeaderCell, false}},    {"br", {TKind::Break, true}},
        {"p", {TKind::Block, false}},          {"div", {TKind::Block, false}},
        {"li", {TKind::Block, false}},         {"ul", {TKind::Block, false}},
        {"ol", {TKind::Block, false}},         {"dl", {TKind::Block, false}},
        {"dt", {TKind::Block, false}},         {"dd", {TKind::Block, false}},
        {"h1", {TKind::Block, false}},         {"h2", {TKind::Block, false}},
        {"h3", {TKind::Block, false}},         {"h4", {TKind::Block, false}},
        {"h5", {TKind::Block, false}},         {"h6", {TKind::Block, false}},
        {"blockquote", {TKind::Block, false}}, {"pre", {TKind::Block, false}},
        {"address", {TKind::Block, false}},    {"center", {TKind::Block, false}},
        {"section", {TKind::Block, false}},    {"article", {TKind::Block, false}},
        {"header", {TKind::Block, false}},     {"footer", {TKind::Block, false}},
        {"main", {TKind::Block, false}},       {"figure", {TKind::Block, false}},
        {"head", {TKind::Hidden, false}},      {"style", {TKind::Style, false}},
        {"script", {TKind::Hidden, false}},    {"title", {TKind::Hidden, false}},
        {"template", {TKind::Hidden, false}},  {"noscript", {TKind::Hidden, false}},
        {"img", {TKind::Shown, true}},         {"input", {TKind::Shown, true}},
        {"hr", {TKind::Shown, true}},          {"svg", {TKind::Shown, false}},
        {"object", {TKind::Shown, false}},     {"embed", {TKind::Shown, true}},
        {"iframe", {TKind::Shown, false}},     {"video", {TKind::Shown, false}},
        {"audio", {TKind::Shown, false}},      {"canvas", {TKind::Shown, false}},
        {"select", {TKind::Shown, false}},     {"textarea", {TKind::Shown, false}},
        {"button", {TKind::Shown, false}},     {"meta", {TKind::Other, true}},
        {"link", {TKind::Other, true}},        {"col", {TKind::Other, true}},
        {"base", {TKind::Other, true}},        {"wbr", {TKind::Other, true}},
        {"area", {TKind::Other, true}},        {"param", {TKind::Other, true}},
        {"source", {TKind::Other, true}},      {"track", {TKind::Other, true}},
        {"b", {TKind::Bold, false}},           {"strong", {TKind::Bold, false}},
        {"i", {TKind::Italic, false}},         {"em", {TKind::Italic, false}},
        {"u", {TKind::Underline, false}},      {"ins", {TKind::Underline, false}},
        {"s", {TKind::Strike, false}},         {"strike", {TKind::Strike, false}},
        {"del", {TKind::Strike, false}},       {"sup", {TKind::Superscript, false}},
        {"sub", {TKind::Subscript, false}},    {"caption", {TKind::Caption, false}},
        {"font", {TKind::Font, false}},
    };
    const auto Found = Tags.find(Name);
    return Found == Tags.end() ? TTag() : Found->second;
}

bool IsHidden(TKind Kind) {
    return Kind == TKind::Hidden || Kind == TKind::Style;
}

bool IsTablePart(TKind Kind) {
    return Kind == TKind::Table || Kind == TKind::Group || Kind == TKind::Row ||
           Kind == TKind::Cell || Kind == TKind::HeaderCell;
}

// The attributes that we read of an element, each its value in the
// tokenizer's list, which lasts as long as the tag; null where the element
// has none of that name. Pointers, which a tag clears in a few stores where
// views took a string instruction.
struct TAttributes {
    const std::string_view *Class = nullptr, *Style = nullptr, *ColumnSpan = nullptr,
                           *RowSpan = nullptr, *Align = nullptr;
    const std::string_view* Background = nullptr; // bgcolor
    const std::string_view* Color = nullptr;      // a <font>'s
    bool Hidden = false;
};

bool Has(const std::string_view* Attribute) {
    return Attribute != nullptr;
}

std::string_view TextOf(const std::string_view* Attribute) {
    return Has(Attribute) ? *Attribute : std::string_view();
}

std::optional<std::string_view> ValueOf(const std::string_view* Attribute) {
    return Has(Attribute) ? std::optional<std::string_view>(*Attribute) : std::nullopt;
}

// Whether Name is Of: a compare of known length, which the compiler makes
// a load or two.
template <std::size_t N> bool IsName(std::string_view Name, const char (&Of)[N]) {
    return Name.size() == N - 1 && std::memcmp(Name.data(), Of, N - 1) == 0;
}

// The first of each name counts, as the standard drops later duplicates.
// By the name's length first, which tells most names we do not read from
// those we do.
TAttributes AttributesOf(const std::vector<THtmlAttribute>& List) {
    TAttributes Found;
    const auto Take = [](const std::string_view*& Field, const std::string_view& Value) {
        if (!Has(Field))
            Field = &Value;
    };
    for (const THtmlAttribute& A : List) {
        const std::string_view Name = A.Name;
        switch (Name.size()) {
        case 5:
            if (IsName(Name, "align"))
                Take(Found.Align, A.Value);
            else if (IsName(Name, "class"))
                Take(Found.Class, A.Value);
            else if (IsName(Name, "color"))
                Take(Found.Color, A.Value);
            else if (IsName(Name, "style"))
                Take(Found.Style, A.Value);
            break;
        case 6:
            if (IsName(Name, "hidden"))
                Found.Hidden = true;
            break;
        case 7:
            if (IsName(Name, "bgcolor"))
                Take(Found.Background, A.Value);
            else if (IsName(Name, "colspan"))
                Take(Found.ColumnSpan, A.Value);
            else if (IsName(Name, "rowspan"))
                Take(Found.RowSpan, A.Value);
            break;
        default:
            break;
        }
    }
    return Found;
}

std::uint32_t WordAt(const char* P) {
    std::uint32_t Word;
    std::memcpy(&Word, P, sizeof Word);
    return Word;
}

// Whether Text is Lower, a word of four to eight lower-case letters, in
// either case: a byte with 0x20 set is such a letter only where it was
// that letter or its capital. Two words that overlap, where a loop took
// a test a byte.
template <std::size_t N> bool IsWordIgnoringCase(std::string_view Text, const char (&Lower)[N]) {
    constexpr std::size_t Size = N - 1;
    static_assert(Size >= 4 && Size <= 8, "two words of four bytes");
    constexpr std::uint32_t Lowered = 0x20202020u;
    return Text.size() == Size && (WordAt(Text.data()) | Lowered) == WordAt(Lower) &&
           (WordAt(Text.data() + Size - 4) | Lowered) == WordAt(Lower + Size - 4);
}

// The align attribute of a table's parts, which a browser reads as a
// text-align below the author's rules; caColumn for a value it does not
// know, a plain byte where an optional came back through the stack. Inline
// in the common start tag, where its call cost as much as its compares.
[[gnu::always_inline]] inline TCellAlignment AlignAttribute(std::string_view Value) {
    if (IsWordIgnoringCase(Value, "left") || IsWordIgnoringCase(Value, "justify"))
        return caLeft;
    if (IsWordIgnoringCase(Value, "center") || IsWordIgnoringCase(Value, "middle"))
        return caCenter;
    if (IsWordIgnoringCase(Value, "right"))
        return caRight;
    return caColumn;
}

// What the browser's own style sheet and the presentational attributes say
// of an element, before the document's rules, told to Into (TAsChange or
// TStraightInto). ParentAlignment is the alignment it inherits.
template <class TInto>
void TellDefaults(TKind Kind, const TAttributes& Attributes, TCellAlignment ParentAlignment,
                  TInto& Into) {
    switch (Kind) {
    case TKind::Bold:
        Into.Bold();
        break;
    case TKind::Italic:
        Into.Italic();
        break;
    case TKind::Underline:
        Into.Underline();
        break;
    case TKind::Strike:
        Into.Strike();
        break;
    case TKind::Superscript:
        Into.Vertical(vaSuper);
        break;
    case TKind::Subscript:
        Into.Vertical(vaSub);
        break;
    case TKind::HeaderCell:
        Into.Bold();
        // Centred only where its row leaves the alignment as it starts.
        if (ParentAlignment == caColumn)
            Into.Alignment(caCenter);
        break;
    default:
        break;
    }
    if (Has(Attributes.Align) && IsTablePart(Kind) && Kind != TKind::Table)
        if (const TCellAlignment Alignment = AlignAttribute(*Attributes.Align);
            Alignment != caColumn)
            Into.Alignment(Alignment);
    if (Has(Attributes.Background) && IsTablePart(Kind) && Kind != TKind::Group)
        if (const std::optional<std::uint32_t> Color = ParseColor(*Attributes.Background))
            Into.Background(*Color);
    if (Has(Attributes.Color) && Kind == TKind::Font)
        if (const std::optional<std::uint32_t> Color = ParseColor(*Attributes.Color))
            Into.Color(*Color);
}

// The defaults as a change, for the document's rules to be merged after.
struct TAsChange {
    TFormatChange& Change;
    void Bold() { Change.Bold = true; }
    void Italic() { Change.Italic = true; }
    void Underline() { Change.Underline = true; }
    void Strike() { Change.Strike = true; }
    void Vertical(TVerticalAlign Align) { Change.Vertical = Align; }
    void Alignment(TCellAlignment Align) { Change.Alignment = Align; }
    void Background(std::uint32_t Color) { Change.Background = Color; }
    void Color(std::uint32_t Color) { Change.Color = Color; }
};

// The defaults written into the element's format, as TFormatChange::ApplyTo
// would write them, where no rule of the document follows: most elements,
// whose change was a dozen optionals built and read once.
struct TStraightInto {
    TFormat& Format;
    void Bold() { Format.Bold = true; }
    void Italic() { Format.Italic = true; }
    void Underline() { Format.Underline = true; }
    void Strike() { Format.Strike = true; }
    void Vertical(TVerticalAlign Align) {
        if (Align == vaSuper)
            Format.Superscript = true;
        else if (Align == vaSub)
            Format.Subscript = true;
    }
    void Alignment(TCellAlignment Align) { Format.Alignment = Align; }
    void Background(std::uint32_t Color) { Format.Background = Color; }
    void Color(std::uint32_t Color) { Format.Color = Color; }
};

TFormatChange DefaultsOf(TKind Kind, const TAttributes& Attributes, const TFormat& Parent) {
    TFormatChange Change;
    TAsChange Into{Change};
    TellDefaults(Kind, Attributes, Parent.Alignment, Into);
    if (Attributes.Hidden)
        Change.Hidden = true;
    return Change;
}

// Each tag name met, once, with what the tree's rules need of it, found
// by a hash of its bytes in a table of its own: the reader looks up every
// tag's name, and std::unordered_map's hashing was a tenth of its time.
struct TNames {
    struct TName {
        std::string_view Text; // in Keys
        TTag Tag;
        bool Special;          // an end tag of another name does not close past it
        bool Boundary;         // nor does one of a block's name: a cell, a table
        std::int32_t Top = -1; // the innermost open element of this name
    };
    static constexpr std::uint32_t NoName = 0xFFFFFFFFu;
    std::vector<TName> Names;
    std::deque<std::string> Keys; // which stay in place as more come
    // Open addressing: each slot an index into Names, or NoName; never
    // more than half full.
    std::vector<std::uint32_t> Slots = std::vector<std::uint32_t>(64, NoName);

    static std::uint64_t HashOf(std::string_view Name) {
        std::uint64_t Hash = 0xCBF29CE484222325u; // FNV-1a
        for (const char C : Name)
            Hash = (Hash ^ static_cast<unsigned char>(C)) * 0x100000001B3u;
        return Hash ^ (Hash >> 29);
    }
    // A tag's name is short, and memcmp's call costs more: the first two
    // bytes and the last two, which overlap below four, then the rest.
    static bool Same(std::string_view A, std::string_view B) {
        const std::size_t Size = A.size();
        if (Size != B.size())
            return false;
        if (Size < 2)
            return Size == 0 || A[0] == B[0];
        if (Pair(A.data()) != Pair(B.data()) ||
            Pair(A.data() + Size - 2) != Pair(B.data() + Size - 2))
            return false;
        for (std::size_t I = 2; I + 2 < Size; ++I)
            if (A[I] != B[I])
                return false;
        return true;
    }
    static std::uint16_t Pair(const char* P) {
        std::uint16_t Bytes;
        std::memcpy(&Bytes, P, sizeof Bytes);
        return Bytes;
    }
    // The slot that holds Name, or the empty one where it would go.
    std::size_t SlotOf(std::string_view Name) const {
        const std::size_t Mask = Slots.size() - 1;
        for (std::size_t I = HashOf(Name) & Mask;; I = (I + 1) & Mask)
            if (Slots[I] == NoName || Same(Names[Slots[I]].Text, Name))
                return I;
    }
    // A table's tags come in runs of one name, <td> after <td>, or of two,
    // <b> and </b> inside a <td>: the last two names found are tried first.
    std::uint32_t Last = NoName, Previous = NoName;

    // NoName for a name not met yet.
    std::uint32_t Find(std::string_view Name) {
        if (Last != NoName && Same(Names[Last].Text, Name))
            return Last;
        if (Previous != NoName && Same(Names[Previous].Text, Name)) {
            std::swap(Last, Previous);
            return Last;
        }
        const std::uint32_t Id = Slots[SlotOf(Name)];
        if (Id != NoName)
            Found(Id);
        return Id;
    }
    void Found(std::uint32_t Id) {
        Previous = Last;
        Last = Id;
    }

    std::uint32_t IdOf(std::string_view Name) {
        if (const std::uint32_t Id = Find(Name); Id != NoName)
            return Id;
        return Add(Name);
    }

    // Apart from IdOf, which every tag calls: its frame cost more than the
    // lookup where it was one function.
    [[gnu::noinline]] std::uint32_t Add(std::string_view Name) {
        const std::size_t Slot = SlotOf(Name);
        // The standard's special elements, of those a table's HTML meets.
        static const std::unordered_set<std::string_view> SpecialNames = {
            "address",  "applet",     "area",    "article",  "aside",    "base",   "blockquote",
            "body",     "br",         "button",  "caption",  "center",   "col",    "colgroup",
            "dd",       "details",    "dir",     "div",      "dl",       "dt",     "embed",
            "fieldset", "figcaption", "figure",  "footer",   "form",     "h1",     "h2",
            "h3",       "h4",         "h5",      "h6",       "head",     "header", "hgroup",
            "hr",       "html",       "iframe",  "img",      "input",    "li",     "link",
            "listing",  "main",       "marquee", "menu",     "meta",     "nav",    "noembed",
            "noframes", "noscript",   "object",  "ol",       "p",        "param",  "plaintext",
            "pre",      "script",     "section", "select",   "source",   "style",  "summary",
            "table",    "tbody",      "td",      "template", "textarea", "tfoot",  "th",
            "thead",    "title",      "tr",      "track",    "ul",       "wbr",    "xmp"};
        static const std::unordered_set<std::string_view> BoundaryNames = {
            "applet", "caption", "html", "marquee", "object", "table", "td", "template", "th"};
        Keys.emplace_back(Name);
        Names.push_back({Keys.back(), TagOf(Name), SpecialNames.count(Name) > 0,
                         BoundaryNames.count(Name) > 0});
        const auto Id = static_cast<std::uint32_t>(Names.size() - 1);
        Slots[Slot] = Id;
        Found(Id);
        if (Names.size() * 2 > Slots.size()) {
            Slots.assign(Slots.size() * 2, NoName);
            for (std::uint32_t I = 0; I < Names.size(); ++I)
                Slots[SlotOf(Names[I].Text)] = I;
        }
        return Id;
    }
};

// The elements open, innermost last, each with the format its text takes.
// Each knows the innermost special and boundary element at or below it, so
// that an end tag finds what it may close in constant time.
struct TOpenElements {
    struct TElement {
        std::uint32_t Name;
        TKind Kind;
        TFormat Format;
        std::int32_t SameBelow = -1; // the open element of this name below
        std::int32_t Special = -1;   // at or below
        std::int32_t Boundary = -1;  // at or below
    };
    TFlatArray<TElement> Elements; // a million deep, and grown without a copy
    TNames& Names;

    explicit TOpenElements(TNames& Names) : Names(Names) {}

    const TFormat& Format() const {
        static const TFormat Outside;
        return Elements.empty() ? Outside : Elements.back().Format;
    }
    std::int32_t Top(std::uint32_t Name) const { return Names.Names[Name].Top; }
    std::int32_t Size() const { return static_cast<std::int32_t>(Elements.size()); }

    // The new innermost element, its format its parent's. Filled in place:
    // one built aside and copied was read back before its stores had landed.
    TElement& Push(std::uint32_t Name, TKind Kind) {
        TNames::TName& N = Names.Names[Name];
        const std::int32_t At = Size();
        const std::int32_t Special = N.Special ? At : At == 0 ? -1 : Elements.back().Special;
        const std::int32_t Boundary = N.Boundary ? At : At == 0 ? -1 : Elements.back().Boundary;
        TElement& E = Elements.emplace_back();
        E.Name = Name;
        E.Kind = Kind;
        E.Format = At == 0 ? TFormat() : Elements[static_cast<std::size_t>(At) - 1].Format;
        E.SameBelow = N.Top;
        E.Special = Special;
        E.Boundary = Boundary;
        N.Top = At;
        return E;
    }
    void Pop() {
        Names.Names[Elements.back().Name].Top = Elements.back().SameBelow;
        Elements.pop_back();
    }
    std::int32_t InnermostSpecial() const {
        return Elements.empty() ? -1 : Elements.back().Special;
    }
    std::int32_t InnermostBoundary() const {
        return Elements.empty() ? -1 : Elements.back().Boundary;
    }
};

// Inside hidden elements nothing is shown; the text of a <style> among them
// is kept until its own end tag, where the sheet it holds is complete.
struct THiddenText {
    int Depth = 0;
    bool InStyle = false;
    std::string StyleText;

    bool Inside() const { return Depth > 0; }
    void Enter(TKind Kind) {
        if (IsHidden(Kind))
            ++Depth;
        if (Kind == TKind::Style) {
            InStyle = true;
            StyleText.clear();
        }
    }
    void Text(std::string_view Text) {
        if (InStyle)
            StyleText.append(Text);
    }
    // The text of the <style> that this ends, if it is one.
    std::optional<std::string> Leave(TKind Kind) {
        if (IsHidden(Kind))
            --Depth;
        if (Kind != TKind::Style || !InStyle)
            return std::nullopt;
        InStyle = false;
        return std::move(StyleText);
    }
};

// Whether the visible content is one table, and how deep in tables we are.
struct TContentChecks {
    int TableDepth = 0;
    int Tables = 0;
    bool Nested = false;
    bool ShownOutside = false;

    // Inside the one table, not in a table nested in it.
    bool InTable() const { return TableDepth == 1; }
    void EnterTable() {
        if (TableDepth == 0)
            ++Tables;
        else
            Nested = true;
        ++TableDepth;
    }
    void LeaveTable() { --TableDepth; }
    void Shown() {
        if (TableDepth == 0)
            ShownOutside = true;
    }
    void Text(std::string_view Text) {
        if (TableDepth == 0 && !TrimAsciiSpace(Text).empty())
            ShownOutside = true;
    }
    // What the document holds instead of one table; null where it holds one.
    const char* Fault() const {
        if (Tables == 0)
            return "it holds no table";
        if (Tables > 1)
            return "it holds more than one table";
        if (Nested)
            return "its table holds another table";
        if (ShownOutside)
            return "it holds more than a table";
        return nullptr;
    }
};

// The tokenizer's tags and text, each handed on to the concern it is for.
// The tree follows the standard's rules where a table's content depends on
// them: a cell, row or group start ends what is open in its table down to
// its own context, a <head> ends where the body's content starts, and an end tag closes only
// what it may reach, ignored where it would cross a cell or a block.
struct TReader : THtmlHandler {
    TNames Names;
    TOpenElements Open{Names};
    THiddenText Hidden;
    TStyleSheet Styles;
    TContentChecks Content;
    TTableModel Model;
    const std::uint32_t TableName = Names.IdOf("table"), CellName = Names.IdOf("td"),
                        HeaderCellName = Names.IdOf("th"), RowName = Names.IdOf("tr"),
                        HeadName = Names.IdOf("head"), CaptionName = Names.IdOf("caption"),
                        BodyName = Names.IdOf("tbody"), HeadGroupName = Names.IdOf("thead"),
                        FootName = Names.IdOf("tfoot");
    const TCancelFlag* Cancel = nullptr;

    void StartTag(std::string_view Name, const std::vector<THtmlAttribute>& List,
                  bool /*SelfClosing: the standard ignores it on HTML elements*/) override {
        CheckCancel(Cancel);
        const std::uint32_t Id = Names.IdOf(Name);
        const TTag Tag = Names.Names[Id].Tag;
        ImpliedEnds(Id, Tag.Kind);
        const TKind Kind = Tag.Kind;
        if (Hidden.Inside() || IsHidden(Kind)) {
            Hidden.Enter(Kind);
            if (!Tag.Void)
                Open.Push(Id, Kind);
            return;
        }
        const TAttributes Attributes = AttributesOf(List);
        if (Has(Attributes.Style) || Styles.MayApply(TextOf(Attributes.Class))) {
            StyledStartTag(Name, Id, Tag, Attributes);
            return;
        }
        // Only the defaults apply, as no rule of the document follows them.
        if (Attributes.Hidden) {
            Hide(Id, Tag);
            return;
        }
        TFormat Unkept;
        TFormat& Format = Kept(Id, Tag, Unkept);
        // The format is still its parent's, whose alignment the defaults read.
        TStraightInto Into{Format};
        TellDefaults(Kind, Attributes, Format.Alignment, Into);
        Opened(Kind, Attributes, Format);
    }

    // A start tag that the document's rules may reach. Out of line, so that
    // the common tag's frame saves none of the registers that this one uses.
    [[gnu::noinline]] void StyledStartTag(std::string_view Name, std::uint32_t Id, TTag Tag,
                                          const TAttributes& Attributes) {
        const TKind Kind = Tag.Kind;
        TFormatChange Change = DefaultsOf(Kind, Attributes, Open.Format());
        Styles.Cascade(Name, TextOf(Attributes.Class), Change);
        if (Has(Attributes.Style))
            Change.Then(ParseDeclarations(*Attributes.Style));
        if (Change.Hidden.value_or(false)) {
            Hide(Id, Tag);
            return;
        }
        if (IsTablePart(Kind))
            Change.Vertical.reset(); // a cell's vertical-align places its content, not raises it
        TFormat Unkept;
        TFormat& Format = Kept(Id, Tag, Unkept);
        Change.ApplyTo(Format);
        Opened(Kind, Attributes, Format);
    }

    // Hidden as a <script> is, whatever it holds; an element without an end
    // tag holds nothing.
    void Hide(std::uint32_t Id, TTag Tag) {
        if (!Tag.Void) {
            Hidden.Enter(TKind::Hidden);
            Open.Push(Id, TKind::Hidden);
        }
    }

    // The new element's format, its parent's as yet: made where it is kept,
    // and in Unkept for an element without an end tag, which keeps none.
    TFormat& Kept(std::uint32_t Id, TTag Tag, TFormat& Unkept) {
        if (!Tag.Void)
            return Open.Push(Id, Tag.Kind).Format;
        Unkept = Open.Format();
        return Unkept;
    }

    // What a start tag tells the table and the content checks, its format
    // complete.
    void Opened(TKind Kind, const TAttributes& Attributes, const TFormat& Format) {
        switch (Kind) {
        case TKind::Table:
            Content.EnterTable();
            break;
        case TKind::Group:
            if (Content.InTable())
                Model.StartGroup();
            break;
        case TKind::Row:
            if (Content.InTable())
                Model.StartRow();
            break;
        case TKind::Cell:
        case TKind::HeaderCell:
            if (Content.InTable())
                Model.StartCell(ValueOf(Attributes.ColumnSpan), ValueOf(Attributes.RowSpan),
                                Kind == TKind::HeaderCell, Format.Alignment, Format.Background);
            break;
        case TKind::Caption:
            if (Content.InTable())
                Model.StartCaption();
            break;
        case TKind::Break:
            if (Content.InTable())
                Model.Break();
            break;
        case TKind::Block:
            if (Content.InTable())
                Model.SoftBreak();
            break;
        case TKind::Shown:
            if (!Format.Invisible)
                Content.Shown();
            break;
        default:
            break;
        }
    }

    // What a start tag of this name ends before it opens.
    void ImpliedEnds(std::uint32_t Id, TKind Kind) {
        if (Open.Top(HeadName) >= 0 && !BelongsInHead(Names.Names[Id].Text)) {
            CloseDownTo(Open.Top(HeadName));
            return;
        }
        const std::int32_t Table = Open.Top(TableName);
        if (Table < 0)
            return;
        // Each start clears the stack back to the context it belongs in:
        // a cell to its row, a row to its group, a group, caption or table
        // to the table, where no cell is open.
        const auto InGroup = [this, Table] {
            const std::int32_t Group = Innermost({BodyName, HeadGroupName, FootName});
            return Group >= 0 ? Group + 1 : Table + 1;
        };
        std::int32_t Close = -1;
        switch (Kind) {
        case TKind::Cell:
        case TKind::HeaderCell:
            if (const std::int32_t Row = Innermost({RowName}); Row >= 0)
                Close = Row + 1;
            else
                Close = InGroup();
            break;
        case TKind::Row:
            Close = InGroup();
            break;
        case TKind::Group:
        case TKind::Caption:
            Close = Table + 1;
            break;
        case TKind::Table:
            // A table straight in a table ends it, and starts a second.
            if (!InCellOrCaption())
                Close = Table;
            break;
        default:
            break;
        }
        if (Close >= 0)
            CloseDownTo(static_cast<std::size_t>(Close));
    }

    // The innermost of these open in the innermost table; -1 where none is.
    std::int32_t Innermost(std::initializer_list<std::uint32_t> Of) const {
        const std::int32_t Table = Open.Top(TableName);
        std::int32_t Found = -1;
        for (const std::uint32_t N : Of)
            if (const std::int32_t At = Open.Top(N); At > Table)
                Found = std::max(Found, At);
        return Found;
    }

    bool InCellOrCaption() const { return Innermost({CellName, HeaderCellName, CaptionName}) >= 0; }

    static bool BelongsInHead(std::string_view Name) {
        return Name == "meta" || Name == "link" || Name == "title" || Name == "style" ||
               Name == "script" || Name == "base" || Name == "noscript" || Name == "template" ||
               Name == "basefont" || Name == "bgsound" || Name == "noframes" || Name == "head";
    }

    void EndTag(std::string_view Name) override {
        CheckCancel(Cancel);
        // Most end tags close the innermost element, which every rule below
        // lets them close: "</td>" after the cell's text, "</b>" after "<b>".
        if (!Open.Elements.empty()) {
            const TOpenElements::TElement& Innermost = Open.Elements.back();
            if (TNames::Same(Names.Names[Innermost.Name].Text, Name)) {
                Close(Innermost);
                Open.Pop();
                return;
            }
        }
        AnyEndTag(Name);
    }

    // Out of line, so that the common end tag's frame saves none of the
    // registers that this one uses.
    [[gnu::noinline]] void AnyEndTag(std::string_view Name) {
        const std::uint32_t Id = Names.Find(Name);
        if (Id == TNames::NoName)
            return;
        const std::int32_t Target = Open.Top(Id);
        if (Target < 0)
            return;
        const TNames::TName& N = Names.Names[Id];
        const TKind Kind = N.Tag.Kind;
        if (Kind == TKind::Table) {
            // closes all its table holds
        } else if (IsTablePart(Kind) || Kind == TKind::Caption) {
            if (Target < Open.Top(TableName))
                return; // of a table outside the one open
        } else if (N.Special) {
            if (Open.InnermostBoundary() > Target)
                return;
        } else if (Open.InnermostSpecial() > Target) {
            return;
        }
        CloseDownTo(static_cast<std::size_t>(Target));
    }

    // Closes the open elements above the first Keep, innermost first.
    void CloseDownTo(std::size_t Keep) {
        while (Open.Elements.size() > Keep) {
            Close(Open.Elements.back());
            Open.Pop();
        }
    }

    void Close(const TOpenElements::TElement& E) {
        if (Hidden.Inside()) {
            if (const std::optional<std::string> Sheet = Hidden.Leave(E.Kind))
                Styles.Parse(*Sheet);
            return;
        }
        switch (E.Kind) {
        case TKind::Table:
            if (Content.InTable())
                Model.EndGroup();
            Content.LeaveTable();
            break;
        case TKind::Group:
            if (Content.InTable())
                Model.EndGroup();
            break;
        case TKind::Row:
            if (Content.InTable())
                Model.EndRow();
            break;
        case TKind::Cell:
        case TKind::HeaderCell:
            if (Content.InTable())
                Model.EndCell();
            break;
        case TKind::Caption:
            if (Content.InTable())
                Model.EndCaption();
            break;
        case TKind::Block:
            if (Content.InTable())
                Model.SoftBreak();
            break;
        default:
            break;
        }
    }

    void Text(std::string_view Text) override {
        if (Hidden.Inside()) {
            Hidden.Text(Text);
            return;
        }
        if (Content.InTable()) {
            // The white space between a table's tags, where no cell is open,
            // returns before the format is read.
            if (Model.TakesText()) {
                const TFormat& Format = Open.Format();
                if (!Format.Invisible)
                    Model.Text(Text, Format);
            }
            return;
        }
        if (!Open.Format().Invisible)
            Content.Text(Text);
    }
};

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

} // namespace

bool ReadHtmlTable(std::string_view Html, TGrid& Grid, std::string& Why, const TCancelFlag* Cancel,
                   const TPassedInput* Passed) {
    if (Html.compare(0, ByteOrderMark.size(), ByteOrderMark) == 0)
        Html.remove_prefix(ByteOrderMark.size());
    if (Html.empty()) {
        Why = "it holds no table";
        return false;
    }
    // Offsets into the grid's text are of 32 bits.
    if (Html.size() > static_cast<std::size_t>(INT_MAX)) {
        Why = "it is larger than 2 GB";
        return false;
    }
    std::string Replaced;
    if (ReplaceInvalidUtf8(Html, Replaced))
        Html = Replaced;
    TReader R;
    R.Cancel = Cancel;
    TokenizeHtml(Html, R, Passed);
    R.CloseDownTo(0); // what the document left open
    if (const char* Fault = R.Content.Fault())
        Why = Fault;
    else if (R.Model.TooLarge())
        Why = "its table has more than " + std::to_string(MaxSlots) + " cells";
    else if (R.Model.WidestSpan() > MaxTexSpan)
        Why = "a cell of its table spans more than " + std::to_string(MaxTexSpan) +
              " columns, more than TeX can span";
    else if (R.Model.Grid().Width == 0 || R.Model.Grid().Height == 0)
        Why = "its table has no cells";
    else {
        Grid = R.Model.TakeGrid();
        return true;
    }
    return false;
}
