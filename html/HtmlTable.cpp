#include "HtmlTable.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Caps of the HTML standard's table model, and our own on a whole grid.
constexpr std::size_t MaxColumnSpan = 1000;
constexpr std::size_t MaxRowSpan = 65534;
constexpr std::size_t MaxSlots = std::size_t(1) << 24;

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
        if (Underline)
            F.Underline = F.Underline || *Underline;
    }
};

bool IsSpace(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\f' || C == '\r';
}

std::string_view Trim(std::string_view S) {
    while (!S.empty() && IsSpace(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && IsSpace(S.back()))
        S.remove_suffix(1);
    return S;
}

std::string Lower(std::string_view S) {
    std::string L(S);
    for (char& C : L)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return L;
}

bool IsNumber(std::string_view Value) {
    return !Value.empty() &&
           std::all_of(Value.begin(), Value.end(), [](char C) { return C >= '0' && C <= '9'; });
}

bool IsWeightBold(std::string_view Value) {
    if (IsNumber(Value))
        return Value.size() > 3 || (Value.size() == 3 && Value >= "600");
    return Value == "bold" || Value == "bolder";
}

bool IsWeight(std::string_view Value) {
    return IsNumber(Value) || IsWeightBold(Value) || Value == "normal" || Value == "lighter";
}

bool IsSlanted(std::string_view Value) {
    return Value == "italic" || Value.rfind("oblique", 0) == 0;
}

// "font-weight: bold; font-style: italic" and the like.
TFormatChange ParseDeclarations(std::string_view Block) {
    TFormatChange Change;
    while (!Block.empty()) {
        const std::size_t End = std::min(Block.find(';'), Block.size());
        const std::string_view Declaration = Block.substr(0, End);
        Block.remove_prefix(std::min(End + 1, Block.size()));
        const std::size_t Colon = Declaration.find(':');
        if (Colon == std::string_view::npos)
            continue;
        const std::string Property = Lower(Trim(Declaration.substr(0, Colon)));
        std::string Value = Lower(Trim(Declaration.substr(Colon + 1)));
        if (const std::size_t Bang = Value.find('!'); Bang != std::string::npos)
            Value = std::string(Trim(std::string_view(Value).substr(0, Bang)));
        if (Property == "font-weight" && IsWeight(Value)) {
            Change.Bold = IsWeightBold(Value);
        } else if (Property == "font-style") {
            Change.Italic = IsSlanted(Value);
        } else if (Property == "text-decoration" || Property == "text-decoration-line") {
            if (Value.find("underline") != std::string::npos)
                Change.Underline = true;
        } else if (Property == "font") {
            // The shorthand resets what it does not name.
            bool Bold = false, Italic = false;
            std::string_view Rest = Value;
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

bool IsNameChar(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' ||
           C == '_';
}

// Rules of simple selectors only: "td", ".x65", "td.x65".
class TStyleSheet {
public:
    void Parse(std::string_view Text) {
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
            const std::size_t Open = Rest.find('{');
            if (Open == std::string_view::npos)
                break;
            const std::string_view Selectors = Trim(Rest.substr(0, Open));
            // The block's end, past blocks nested in at-rules.
            std::size_t Close = Open + 1;
            int Depth = 1;
            for (; Close < Rest.size() && Depth > 0; ++Close)
                Depth += Rest[Close] == '{' ? 1 : Rest[Close] == '}' ? -1 : 0;
            const std::string_view Block =
                Rest.substr(Open + 1, Close - Open - (Depth == 0 ? 2 : 1));
            Rest.remove_prefix(std::min(Close, Rest.size()));
            if (Selectors.empty() || Selectors.front() == '@')
                continue;
            const TFormatChange Change = ParseDeclarations(Block);
            if (Change.Empty())
                continue;
            std::string_view List = Selectors;
            while (!List.empty()) {
                const std::size_t Comma = std::min(List.find(','), List.size());
                AddRule(Trim(List.substr(0, Comma)), Change);
                List.remove_prefix(std::min(Comma + 1, List.size()));
            }
        }
    }

    // The rules for an element of tag Name with the class attribute Classes.
    void ApplyTo(std::string_view Name, std::string_view Classes, TFormat& Format) const {
        if (!ByTag.empty())
            if (const auto Found = ByTag.find(std::string(Name)); Found != ByTag.end())
                Found->second.ApplyTo(Format);
        if (ByClass.empty())
            return;
        while (!Classes.empty()) {
            while (!Classes.empty() && IsSpace(Classes.front()))
                Classes.remove_prefix(1);
            std::size_t End = 0;
            while (End < Classes.size() && !IsSpace(Classes[End]))
                ++End;
            if (End > 0)
                if (const auto Found = ByClass.find(std::string(Classes.substr(0, End)));
                    Found != ByClass.end())
                    for (const auto& [Tag, Change] : Found->second)
                        if (Tag.empty() || Tag == Name)
                            Change.ApplyTo(Format);
            Classes.remove_prefix(End);
        }
    }

private:
    void AddRule(std::string_view Selector, const TFormatChange& Change) {
        const std::size_t Dot = Selector.find('.');
        const std::string_view Tag = Selector.substr(0, Dot);
        const std::string_view Class =
            Dot == std::string_view::npos ? std::string_view() : Selector.substr(Dot + 1);
        if (!std::all_of(Tag.begin(), Tag.end(), IsNameChar) ||
            !std::all_of(Class.begin(), Class.end(), IsNameChar))
            return;
        if (Dot == std::string_view::npos) {
            if (!Tag.empty())
                ByTag[Lower(Tag)].Then(Change);
        } else if (!Class.empty()) {
            ByClass[std::string(Class)].emplace_back(Lower(Tag), Change);
        }
    }

    std::unordered_map<std::string, TFormatChange> ByTag;
    std::unordered_map<std::string, std::vector<std::pair<std::string, TFormatChange>>> ByClass;
};

enum class TKind {
    Other,
    Table,
    Group, // thead, tbody, tfoot
    Row,
    Cell,
    Break,
    Block,  // ends a line inside a cell
    Hidden, // nothing inside is shown
    Shown,  // shows something though it holds no text
    Bold,
    Italic,
    Underline,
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
        {"th", {TKind::Cell, false}},          {"br", {TKind::Break, true}},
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
        {"head", {TKind::Hidden, false}},      {"style", {TKind::Hidden, false}},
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
        {"u", {TKind::Underline, false}},
    };
    const auto Found = Tags.find(Name);
    return Found == Tags.end() ? TTag() : Found->second;
}

// The HTML standard's rules for parsing non-negative integers.
std::optional<std::size_t> NonNegativeInteger(const char* Text) {
    if (!Text)
        return std::nullopt;
    std::string_view S = Text;
    while (!S.empty() && IsSpace(S.front()))
        S.remove_prefix(1);
    bool Negative = false;
    if (!S.empty() && (S.front() == '-' || S.front() == '+')) {
        Negative = S.front() == '-';
        S.remove_prefix(1);
    }
    if (S.empty() || S.front() < '0' || S.front() > '9')
        return std::nullopt;
    std::size_t Value = 0;
    for (; !S.empty() && S.front() >= '0' && S.front() <= '9'; S.remove_prefix(1))
        Value = std::min<std::size_t>(Value * 10 + static_cast<std::size_t>(S.front() - '0'),
                                      SIZE_MAX / 20);
    if (Negative && Value != 0)
        return std::nullopt;
    return Value;
}

// A cell's lines as they are read, as runs at the end of the grid's: white
// space collapsed, line ends trimmed, empty lines at both ends dropped.
class TCellText {
public:
    void Start(std::vector<TRun>& Into) {
        Runs = &Into;
        First = Into.size();
        Line = 0;
        LineEmpty = true;
        PendingSpace = false;
    }
    void Text(std::string_view T, const TFormat& Format) {
        while (!T.empty()) {
            if (IsSpace(T.front())) {
                PendingSpace = !LineEmpty;
                SpaceFormat = Format;
                while (!T.empty() && IsSpace(T.front()))
                    T.remove_prefix(1);
                continue;
            }
            std::size_t End = 0;
            while (End < T.size() && !IsSpace(T[End]))
                ++End;
            if (PendingSpace) {
                // The space keeps the format of the text it stood in.
                RunOf(SpaceFormat).Text += ' ';
                PendingSpace = false;
            }
            RunOf(Format).Text.append(T.substr(0, End));
            LineEmpty = false;
            T.remove_prefix(End);
        }
    }
    // The last run of the line where it has Format, otherwise a new one.
    TRun& RunOf(const TFormat& Format) {
        if (LineEmpty || Runs->back().Bold != Format.Bold || Runs->back().Italic != Format.Italic ||
            Runs->back().Underline != Format.Underline)
            Runs->push_back({"", Line, Format.Bold, Format.Italic, Format.Underline});
        return Runs->back();
    }

    void Break() {
        ++Line;
        LineEmpty = true;
        PendingSpace = false;
    }
    // A block's edge ends a line, but makes no empty one.
    void SoftBreak() {
        if (!LineEmpty)
            Break();
    }
    // The cell's runs and lines.
    void Finish(TGridCell& Cell) {
        Cell.FirstRun = static_cast<std::uint32_t>(First);
        Cell.Runs = static_cast<std::uint32_t>(Runs->size() - First);
        Cell.Lines = 0;
        if (Cell.Runs == 0)
            return;
        const std::uint32_t Skipped = (*Runs)[First].Line;
        for (std::size_t I = First; I < Runs->size(); ++I)
            (*Runs)[I].Line -= Skipped;
        Cell.Lines = Runs->back().Line + 1;
    }

private:
    std::vector<TRun>* Runs = nullptr;
    std::size_t First = 0;
    std::uint32_t Line = 0;
    bool LineEmpty = true;
    bool PendingSpace = false;
    TFormat SpaceFormat;
};

// The attributes that we read of an element.
struct TAttributes {
    const char* Class = nullptr;
    const char* Style = nullptr;
    const char* ColumnSpan = nullptr;
    const char* RowSpan = nullptr;
};

TAttributes AttributesOf(const xmlChar** List) {
    TAttributes Found;
    for (const xmlChar** A = List; A && A[0]; A += 2) {
        const char* Name = reinterpret_cast<const char*>(A[0]);
        const char* Value = A[1] ? reinterpret_cast<const char*>(A[1]) : "";
        switch (Name[0]) {
        case 'c':
            if (std::strcmp(Name, "class") == 0)
                Found.Class = Value;
            else if (std::strcmp(Name, "colspan") == 0)
                Found.ColumnSpan = Value;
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

struct TState {
    struct TOpen {
        const char* Name; // the parser's, which it keeps to its end
        TKind Kind;
        TFormat Format;
    };
    std::vector<TOpen> Open;
    int HiddenDepth = 0;
    bool InStyle = false;
    std::string StyleText;
    TStyleSheet Styles;

    int TableDepth = 0;
    int Tables = 0;
    bool Nested = false;
    bool ShownOutside = false;
    bool TooLarge = false;

    // The table model's state.
    TGrid Grid;
    std::size_t Y = 0, X = 0;
    bool GroupOpen = false, InRow = false, InCell = false;
    std::vector<std::size_t> CoveredUntil; // for each column, the row below its slots taken
    std::vector<std::size_t> Growing;      // the cells of rowspan 0
    TCellText Cell;

    bool Reading() const { return TableDepth == 1 && !TooLarge; }

    bool SetWidth(std::size_t Width) {
        if (Width > MaxSlots / std::max<std::size_t>(Grid.Height, 1)) {
            TooLarge = true;
            return false;
        }
        Grid.Width = Width;
        CoveredUntil.resize(Width, 0);
        return true;
    }
    bool SetHeight(std::size_t H) {
        if (H > MaxSlots / std::max<std::size_t>(Grid.Width, 1)) {
            TooLarge = true;
            return false;
        }
        Grid.Height = H;
        return true;
    }

    // Downward-growing cells reach down to row Y.
    void Grow() {
        for (const std::size_t Index : Growing) {
            TGridCell& C = Grid.Cells[Index];
            C.RowSpan = static_cast<std::uint32_t>(Y - C.Row + 1);
            for (std::size_t I = C.Column; I < std::size_t(C.Column) + C.ColumnSpan; ++I)
                CoveredUntil[I] = std::max(CoveredUntil[I], Y + 1);
        }
    }

    void StartGroup() {
        EndGroup();
        GroupOpen = true;
    }
    void EndGroup() {
        if (!GroupOpen)
            return;
        EndRow();
        while (Y < Grid.Height) {
            Grow();
            ++Y;
        }
        Growing.clear();
        GroupOpen = false;
    }
    void StartRow() {
        if (!GroupOpen)
            StartGroup();
        EndRow();
        if (Y == Grid.Height && !SetHeight(Y + 1))
            return;
        InRow = true;
        X = 0;
        Grow();
    }
    void EndRow() {
        if (!InRow)
            return;
        EndCell();
        InRow = false;
        ++Y;
    }
    void StartCell(const TAttributes& Attributes) {
        if (!InRow)
            StartRow();
        if (TooLarge)
            return;
        EndCell();
        while (X < Grid.Width && CoveredUntil[X] > Y)
            ++X;
        if (X == Grid.Width && !SetWidth(X + 1))
            return;
        std::size_t ColumnSpan = NonNegativeInteger(Attributes.ColumnSpan).value_or(1);
        if (ColumnSpan == 0)
            ColumnSpan = 1;
        ColumnSpan = std::min(ColumnSpan, MaxColumnSpan);
        std::size_t RowSpan =
            std::min(NonNegativeInteger(Attributes.RowSpan).value_or(1), MaxRowSpan);
        const bool Grows = RowSpan == 0;
        RowSpan = std::max<std::size_t>(RowSpan, 1);
        if (X + ColumnSpan > Grid.Width && !SetWidth(X + ColumnSpan))
            return;
        if (Y + RowSpan > Grid.Height && !SetHeight(Y + RowSpan))
            return;
        for (std::size_t I = X; I < X + ColumnSpan; ++I)
            CoveredUntil[I] = std::max(CoveredUntil[I], Y + RowSpan);
        if (Grows)
            Growing.push_back(Grid.Cells.size());
        TGridCell New;
        New.Row = static_cast<std::uint32_t>(Y);
        New.Column = static_cast<std::uint32_t>(X);
        New.ColumnSpan = static_cast<std::uint32_t>(ColumnSpan);
        New.RowSpan = static_cast<std::uint32_t>(RowSpan);
        Grid.Cells.push_back(New);
        X += ColumnSpan;
        InCell = true;
        Cell.Start(Grid.Runs);
    }
    void EndCell() {
        if (!InCell)
            return;
        InCell = false;
        Cell.Finish(Grid.Cells.back());
    }

    void OnStart(const char* Name, const xmlChar** List) {
        const TTag Tag = TagOf(Name);
        const TKind Kind = Tag.Kind;
        TOpen E{Name, Kind, Open.empty() ? TFormat() : Open.back().Format};
        if (HiddenDepth > 0 || Kind == TKind::Hidden) {
            if (Kind == TKind::Hidden) {
                ++HiddenDepth;
                InStyle = std::strcmp(Name, "style") == 0;
            }
            if (!Tag.Void)
                Open.push_back(E);
            return;
        }
        const TAttributes Attributes = AttributesOf(List);
        if (Kind == TKind::Bold)
            E.Format.Bold = true;
        else if (Kind == TKind::Italic)
            E.Format.Italic = true;
        else if (Kind == TKind::Underline)
            E.Format.Underline = true;
        Styles.ApplyTo(Name, Attributes.Class ? Attributes.Class : "", E.Format);
        if (Attributes.Style)
            ParseDeclarations(Attributes.Style).ApplyTo(E.Format);

        switch (Kind) {
        case TKind::Table:
            if (TableDepth == 0)
                ++Tables;
            else
                Nested = true;
            ++TableDepth;
            break;
        case TKind::Group:
            if (Reading())
                StartGroup();
            break;
        case TKind::Row:
            if (Reading())
                StartRow();
            break;
        case TKind::Cell:
            if (Reading())
                StartCell(Attributes);
            break;
        case TKind::Break:
            if (Reading() && InCell)
                Cell.Break();
            break;
        case TKind::Block:
            if (Reading() && InCell)
                Cell.SoftBreak();
            break;
        case TKind::Shown:
            if (TableDepth == 0)
                ShownOutside = true;
            break;
        default:
            break;
        }
        if (!Tag.Void)
            Open.push_back(E);
    }

    void OnEnd(const char* Name) {
        auto Match = std::find_if(Open.rbegin(), Open.rend(), [Name](const TOpen& E) {
            return E.Name == Name || std::strcmp(E.Name, Name) == 0;
        });
        if (Match != Open.rend())
            CloseDownTo(static_cast<std::size_t>(Open.rend() - Match) - 1);
    }

    // Closes the open elements above the first Keep, innermost first.
    void CloseDownTo(std::size_t Keep) {
        while (Open.size() > Keep) {
            Close(Open.back());
            Open.pop_back();
        }
    }

    void Close(const TOpen& E) {
        if (HiddenDepth > 0) {
            if (E.Kind == TKind::Hidden && --HiddenDepth == 0 && InStyle) {
                Styles.Parse(StyleText);
                StyleText.clear();
                InStyle = false;
            }
            return;
        }
        switch (E.Kind) {
        case TKind::Table:
            if (Reading())
                EndGroup();
            --TableDepth;
            break;
        case TKind::Group:
            if (Reading())
                EndGroup();
            break;
        case TKind::Row:
            if (Reading())
                EndRow();
            break;
        case TKind::Cell:
            if (Reading())
                EndCell();
            break;
        case TKind::Block:
            if (Reading() && InCell)
                Cell.SoftBreak();
            break;
        default:
            break;
        }
    }

    void OnText(std::string_view Text) {
        if (HiddenDepth > 0) {
            if (InStyle)
                StyleText.append(Text);
            return;
        }
        if (Reading() && InCell)
            Cell.Text(Text, Open.empty() ? TFormat() : Open.back().Format);
        else if (TableDepth == 0 && !Trim(Text).empty())
            ShownOutside = true;
    }
};

void OnStartElement(void* Context, const xmlChar* Name, const xmlChar** Attributes) {
    static_cast<TState*>(Context)->OnStart(reinterpret_cast<const char*>(Name), Attributes);
}

void OnEndElement(void* Context, const xmlChar* Name) {
    static_cast<TState*>(Context)->OnEnd(reinterpret_cast<const char*>(Name));
}

void OnCharacters(void* Context, const xmlChar* Text, int Length) {
    static_cast<TState*>(Context)->OnText(
        std::string_view(reinterpret_cast<const char*>(Text), static_cast<std::size_t>(Length)));
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// libxml2 is loaded on first use, not linked: linked, it and the ICU
// libraries it pulls in cost every run of the filter several milliseconds,
// text input included.
struct TLibXml {
    decltype(&xmlInitParser) InitParser = nullptr;
    decltype(&htmlCreateMemoryParserCtxt) CreateMemoryParserCtxt = nullptr;
    decltype(&htmlFreeParserCtxt) FreeParserCtxt = nullptr;
    decltype(&xmlSwitchEncoding) SwitchEncoding = nullptr;
    decltype(&htmlCtxtUseOptions) CtxtUseOptions = nullptr;
    decltype(&htmlParseDocument) ParseDocument = nullptr;
    bool Loaded = false;
};

template <typename TFunction> bool Find(void* Library, const char* Name, TFunction& Function) {
    Function = reinterpret_cast<TFunction>(::dlsym(Library, Name));
    return Function != nullptr;
}

const TLibXml& LibXml() {
    static const TLibXml Library = [] {
        TLibXml L;
        void* Handle = ::dlopen(LibXmlName, RTLD_NOW | RTLD_LOCAL);
        if (!Handle)
            return L;
        L.Loaded = Find(Handle, "xmlInitParser", L.InitParser) &&
                   Find(Handle, "htmlCreateMemoryParserCtxt", L.CreateMemoryParserCtxt) &&
                   Find(Handle, "htmlFreeParserCtxt", L.FreeParserCtxt) &&
                   Find(Handle, "xmlSwitchEncoding", L.SwitchEncoding) &&
                   Find(Handle, "htmlCtxtUseOptions", L.CtxtUseOptions) &&
                   Find(Handle, "htmlParseDocument", L.ParseDocument);
        if (L.Loaded)
            L.InitParser();
        return L; // kept loaded to the end of the process
    }();
    return Library;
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
    const TLibXml& Xml = LibXml();
    if (!Xml.Loaded) {
        Why = std::string("it cannot be read without ") + LibXmlName;
        return false;
    }
    const std::unique_ptr<htmlParserCtxt, void (*)(htmlParserCtxtPtr)> Parser(
        Xml.CreateMemoryParserCtxt(Html.data(), static_cast<int>(Html.size())), Xml.FreeParserCtxt);
    if (!Parser || !Parser->sax) {
        Why = "it cannot be read";
        return false;
    }
    TState S;
    // Room for as many cells and runs as the text can hold at 16 bytes each,
    // so that neither array is copied as it grows: only what is used is
    // touched.
    S.Grid.Cells.reserve(Html.size() / 16);
    S.Grid.Runs.reserve(Html.size() / 16);
    htmlSAXHandler& Handler = *Parser->sax;
    Handler = htmlSAXHandler{};
    Handler.startElement = OnStartElement;
    Handler.endElement = OnEndElement;
    Handler.characters = OnCharacters;
    Handler.ignorableWhitespace = OnCharacters;
    Handler.cdataBlock = OnCharacters;
    Parser->userData = &S;
    // Our input is UTF-8 whatever a <meta> of the document says.
    Xml.SwitchEncoding(Parser.get(), XML_CHAR_ENCODING_UTF8);
    Xml.CtxtUseOptions(Parser.get(), HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                         HTML_PARSE_IGNORE_ENC);
    Xml.ParseDocument(Parser.get());

    S.CloseDownTo(0); // what the document left open
    if (S.Tables == 0)
        Why = "it holds no table";
    else if (S.Tables > 1)
        Why = "it holds more than one table";
    else if (S.Nested)
        Why = "its table holds another table";
    else if (S.ShownOutside)
        Why = "it holds more than a table";
    else if (S.TooLarge)
        Why = "its table has more than " + std::to_string(MaxSlots) + " cells";
    else if (S.Grid.Width == 0 || S.Grid.Height == 0)
        Why = "its table has no cells";
    else {
        Grid = std::move(S.Grid);
        return true;
    }
    return false;
}
