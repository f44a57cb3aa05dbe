#include "HtmlTable.h"

#include "Css.h"
#include "TableModel.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <strings.h>
#include <unordered_map>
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

// The attributes that we read of an element.
struct TAttributes {
    const char* Class = nullptr;
    const char* Style = nullptr;
    const char* ColumnSpan = nullptr;
    const char* RowSpan = nullptr;
    const char* Align = nullptr;
    const char* Background = nullptr; // bgcolor
    const char* Color = nullptr;      // a <font>'s
    bool Hidden = false;
};

TAttributes AttributesOf(const xmlChar** List) {
    TAttributes Found;
    for (const xmlChar** A = List; A && A[0]; A += 2) {
        const char* Name = reinterpret_cast<const char*>(A[0]);
        const char* Value = A[1] ? reinterpret_cast<const char*>(A[1]) : "";
        switch (Name[0]) {
        case 'a':
            if (std::strcmp(Name, "align") == 0)
                Found.Align = Value;
            break;
        case 'b':
            if (std::strcmp(Name, "bgcolor") == 0)
                Found.Background = Value;
            break;
        case 'c':
            if (std::strcmp(Name, "class") == 0)
                Found.Class = Value;
            else if (std::strcmp(Name, "color") == 0)
                Found.Color = Value;
            else if (std::strcmp(Name, "colspan") == 0)
                Found.ColumnSpan = Value;
            break;
        case 'h':
            if (std::strcmp(Name, "hidden") == 0)
                Found.Hidden = true;
            break;
        case 'r':
            if (std::strcmp(Name, "rowspan") == 0)
                Found.RowSpan = Value;
            break;
        case 's':
            if (std::strcmp(Name, "style") == 0)
                Found.Style = Value;
            break;
        default:
            break;
        }
    }
    return Found;
}

// The align attribute of a table's parts, which a browser reads as a
// text-align below the author's rules.
std::optional<TCellAlignment> AlignAttribute(const char* Value) {
    if (strcasecmp(Value, "left") == 0 || strcasecmp(Value, "justify") == 0)
        return caLeft;
    if (strcasecmp(Value, "center") == 0 || strcasecmp(Value, "middle") == 0)
        return caCenter;
    if (strcasecmp(Value, "right") == 0)
        return caRight;
    return std::nullopt;
}

// What the browser's own style sheet and the presentational attributes say
// of an element, before the document's rules. Parent is the format it
// inherits.
TFormatChange DefaultsOf(TKind Kind, const TAttributes& Attributes, const TFormat& Parent) {
    TFormatChange Change;
    switch (Kind) {
    case TKind::Bold:
        Change.Bold = true;
        break;
    case TKind::Italic:
        Change.Italic = true;
        break;
    case TKind::Underline:
        Change.Underline = true;
        break;
    case TKind::Strike:
        Change.Strike = true;
        break;
    case TKind::Superscript:
        Change.Vertical = vaSuper;
        break;
    case TKind::Subscript:
        Change.Vertical = vaSub;
        break;
    case TKind::HeaderCell:
        Change.Bold = true;
        // Centred only where its row leaves the alignment as it starts.
        if (Parent.Alignment == caColumn)
            Change.Alignment = caCenter;
        break;
    default:
        break;
    }
    if (Attributes.Hidden)
        Change.Hidden = true;
    if (Attributes.Align && IsTablePart(Kind) && Kind != TKind::Table)
        if (const std::optional<TCellAlignment> Alignment = AlignAttribute(Attributes.Align))
            Change.Alignment = Alignment;
    if (Attributes.Background && IsTablePart(Kind) && Kind != TKind::Group)
        Change.Background = ParseColor(Attributes.Background);
    if (Attributes.Color && Kind == TKind::Font)
        Change.Color = ParseColor(Attributes.Color);
    return Change;
}

// The elements open, innermost last, each with the format its text takes.
struct TOpenElements {
    struct TElement {
        const char* Name; // the parser's, which it keeps to its end
        TKind Kind;
        TFormat Format;
    };
    std::vector<TElement> Elements;

    TFormat Format() const { return Elements.empty() ? TFormat() : Elements.back().Format; }
    // How many stay open when the innermost element of this name closes:
    // all of them where none is open.
    std::size_t KeptAtEndOf(const char* Name) const {
        const auto Match =
            std::find_if(Elements.rbegin(), Elements.rend(), [Name](const TElement& E) {
                return E.Name == Name || std::strcmp(E.Name, Name) == 0;
            });
        if (Match == Elements.rend())
            return Elements.size();
        return static_cast<std::size_t>(Elements.rend() - Match) - 1;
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

// The parser's callbacks, each handing on to the concern it is for.
struct TReader {
    TOpenElements Open;
    THiddenText Hidden;
    TStyleSheet Styles;
    TContentChecks Content;
    TTableModel Model;

    void OnStart(const char* Name, const xmlChar** List) {
        const TTag Tag = TagOf(Name);
        const TKind Kind = Tag.Kind;
        TOpenElements::TElement E{Name, Kind, Open.Format()};
        if (Hidden.Inside() || IsHidden(Kind)) {
            Hidden.Enter(Kind);
            if (!Tag.Void)
                Open.Elements.push_back(E);
            return;
        }
        const TAttributes Attributes = AttributesOf(List);
        TFormatChange Change = DefaultsOf(Kind, Attributes, E.Format);
        Styles.Cascade(Name, Attributes.Class ? Attributes.Class : "", Change);
        if (Attributes.Style)
            Change.Then(ParseDeclarations(Attributes.Style));
        if (Change.Hidden.value_or(false)) {
            // Hidden as a <script> is, whatever it holds; an element without
            // an end tag holds nothing.
            if (!Tag.Void) {
                E.Kind = TKind::Hidden;
                Hidden.Enter(E.Kind);
                Open.Elements.push_back(E);
            }
            return;
        }
        if (IsTablePart(Kind))
            Change.Vertical.reset(); // a cell's vertical-align places its content, not raises it
        Change.ApplyTo(E.Format);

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
                Model.StartCell(Attributes.ColumnSpan, Attributes.RowSpan,
                                Kind == TKind::HeaderCell, E.Format.Alignment, E.Format.Background);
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
            if (!E.Format.Invisible)
                Content.Shown();
            break;
        default:
            break;
        }
        if (!Tag.Void)
            Open.Elements.push_back(E);
    }

    void OnEnd(const char* Name) { CloseDownTo(Open.KeptAtEndOf(Name)); }

    // Closes the open elements above the first Keep, innermost first.
    void CloseDownTo(std::size_t Keep) {
        while (Open.Elements.size() > Keep) {
            Close(Open.Elements.back());
            Open.Elements.pop_back();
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

    void OnText(std::string_view Text) {
        if (Hidden.Inside()) {
            Hidden.Text(Text);
            return;
        }
        if (Open.Format().Invisible)
            return;
        if (Content.InTable())
            Model.Text(Text, Open.Format());
        Content.Text(Text);
    }
};

void OnStartElement(void* Context, const xmlChar* Name, const xmlChar** Attributes) {
    static_cast<TReader*>(Context)->OnStart(reinterpret_cast<const char*>(Name), Attributes);
}

void OnEndElement(void* Context, const xmlChar* Name) {
    static_cast<TReader*>(Context)->OnEnd(reinterpret_cast<const char*>(Name));
}

void OnCharacters(void* Context, const xmlChar* Text, int Length) {
    static_cast<TReader*>(Context)->OnText(
        std::string_view(reinterpret_cast<const char*>(Text), static_cast<std::size_t>(Length)));
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// libxml2 is thread safe once initialised, and initialising is not.
void InitialiseLibXml() {
    static const bool Initialised = (xmlInitParser(), true);
    (void)Initialised;
}

} // namespace

bool ReadHtmlTable(std::string_view Html, TGrid& Grid, std::string& Why) {
    if (Html.compare(0, ByteOrderMark.size(), ByteOrderMark) == 0)
        Html.remove_prefix(ByteOrderMark.size());
    if (Html.empty()) {
        Why = "it holds no table";
        return false;
    }
    if (Html.size() > static_cast<std::size_t>(INT_MAX)) {
        Why = "it is larger than 2 GB";
        return false;
    }
    InitialiseLibXml();
    const std::unique_ptr<htmlParserCtxt, void (*)(htmlParserCtxtPtr)> Parser(
        htmlCreateMemoryParserCtxt(Html.data(), static_cast<int>(Html.size())), htmlFreeParserCtxt);
    if (!Parser || !Parser->sax) {
        Why = "it cannot be read";
        return false;
    }
    TReader R;
    // Room for as many cells and runs as the text can hold at 16 bytes each.
    R.Model.Reserve(Html.size() / 16, Html.size() / 16);
    htmlSAXHandler& Handler = *Parser->sax;
    Handler = htmlSAXHandler{};
    Handler.startElement = OnStartElement;
    Handler.endElement = OnEndElement;
    Handler.characters = OnCharacters;
    Handler.ignorableWhitespace = OnCharacters;
    Handler.cdataBlock = OnCharacters;
    Parser->userData = &R;
    // Our input is UTF-8 whatever a <meta> of the document says.
    xmlSwitchEncoding(Parser.get(), XML_CHAR_ENCODING_UTF8);
    htmlCtxtUseOptions(Parser.get(), HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                         HTML_PARSE_IGNORE_ENC);
    htmlParseDocument(Parser.get());

    R.CloseDownTo(0); // what the document left open
    if (const char* Fault = R.Content.Fault())
        Why = Fault;
    else if (R.Model.TooLarge())
        Why = "its table has more than " + std::to_string(MaxSlots) + " cells";
    else if (R.Model.Grid().Width == 0 || R.Model.Grid().Height == 0)
        Why = "its table has no cells";
    else {
        Grid = R.Model.TakeGrid();
        return true;
    }
    return false;
}
