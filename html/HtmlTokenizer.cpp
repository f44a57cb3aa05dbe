#include "HtmlTokenizer.h"

#include "CharacterReferences.h"
#include "HtmlScan.h"
#include "conversion/TextDecoding.h"
#include "conversion/Unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// What the tag and attribute loops ask of a byte, in one lookup.
enum : std::uint8_t {
    bcSpace = 1,
    bcEndsName = 2, // "/" and ">"
    bcEquals = 4,
    bcCare = 8,     // NUL and the upper-case letters, which a name does not keep as they are
    bcControl = 16, // the other controls, which the blocks of a tag's names stop at too
    bcNameStop = bcSpace | bcEndsName | bcEquals | bcCare | bcControl, // as FindNameStop
};

constexpr std::array<std::uint8_t, 256> MakeByteClasses() {
    std::array<std::uint8_t, 256> Classes{};
    for (const char C : {' ', '\t', '\n', '\f', '\r'})
        Classes[static_cast<unsigned char>(C)] = bcSpace;
    Classes['/'] = Classes['>'] = bcEndsName;
    Classes['='] = bcEquals;
    for (int C = 1; C < ' '; ++C)
        if (!Classes[static_cast<std::size_t>(C)])
            Classes[static_cast<std::size_t>(C)] = bcControl;
    Classes[0] = bcCare;
    for (int C = 'A'; C <= 'Z'; ++C)
        Classes[static_cast<std::size_t>(C)] = bcCare;
    return Classes;
}

constexpr std::array<std::uint8_t, 256> ByteClasses = MakeByteClasses();

std::uint8_t ClassOf(char C) {
    return ByteClasses[static_cast<unsigned char>(C)];
}

bool IsSpace(char C) {
    return ClassOf(C) & bcSpace;
}

bool IsAlpha(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

bool IsAlphanumeric(char C) {
    return IsAlpha(C) || IsDigit(C);
}

char Lower(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// The longest legacy name valid without its ";" ("middot", "curren").
constexpr std::size_t LongestLegacyName = 6;
constexpr std::size_t LongestName = 32;

const char* FindReference(std::string_view Name) {
    // The few that spreadsheets write, asked first: the table's 2,231
    // entries cost two dozen page faults to build, on a document that may
    // hold no other reference.
    static constexpr std::pair<std::string_view, const char*> Common[] = {
        {"amp;", "&"}, {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""}, {"nbsp;", "\xC2\xA0"}};
    for (const auto& [Known, Text] : Common)
        if (Name == Known)
            return Text;
    // Hashed once: a binary search of the 2,231 names took 600
    // instructions a reference, and a spreadsheet writes "&amp;" for each
    // ampersand of its cells.
    static const std::unordered_map<std::string_view, const char*> Texts = [] {
        std::unordered_map<std::string_view, const char*> All(CharacterReferenceCount * 2);
        for (std::size_t I = 0; I < CharacterReferenceCount; ++I)
            All.emplace(CharacterReferences[I].Name, CharacterReferences[I].Text);
        return All;
    }();
    const auto Found = Texts.find(Name);
    return Found == Texts.end() ? nullptr : Found->second;
}

// windows-1252's characters for the C1 controls, as numeric references read
// them; 0 where the code point stays.
constexpr char16_t C1Characters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The raw text elements, whose content ends only at their own end tag;
// those of RCDATA decode character references in it.
enum TRawText { rtNone, rtRaw, rtReferences, rtToTheEnd };

TRawText RawTextOfLonger(std::string_view Name) {
    switch (Name[0]) {
    case 's':
        return Name == "style" || Name == "script" ? rtRaw : rtNone;
    case 'x':
        return Name == "xmp" ? rtRaw : rtNone;
    case 'i':
        return Name == "iframe" ? rtRaw : rtNone;
    case 'n':
        return Name == "noembed" || Name == "noframes" || Name == "noscript" ? rtRaw : rtNone;
    case 't':
        return Name == "title" || Name == "textarea" ? rtReferences : rtNone;
    case 'p':
        return Name == "plaintext" ? rtToTheEnd : rtNone;
    default:
        return rtNone;
    }
}

// Most tags are none of these: their length or first letter tells.
TRawText RawTextOf(std::string_view Name) {
    return Name.size() < 3 ? rtNone : RawTextOfLonger(Name);
}

// Up to this many attributes on a tag, a new one's name is compared with
// each before it; past them, looked up in a set.
constexpr std::size_t FewAttributes = 16;

class TTokenizer {
    // A name or value: a view of the input where it stands there as it is
    // read, otherwise an offset into Arena, which may move.
    struct TPiece {
        const char* Data = nullptr; // null: in Arena
        std::size_t Offset = 0, Size = 0;
    };
    struct TSpan {
        TPiece Name, Value;
    };

public:
    TTokenizer(std::string_view Html, THtmlHandler& Handler)
        : P(Html.data()), End(Html.data() + Html.size()), Handler(Handler) {}

    void Run(const TPassedInput* Passed) {
        if (!Passed) {
            while (P < End)
                Data();
            return;
        }
        // In steps large enough that telling costs nothing beside reading.
        constexpr std::size_t Step = std::size_t(1) << 20;
        while (P < End) {
            const char* const Tell = static_cast<std::size_t>(End - P) > Step ? P + Step : End;
            while (P < Tell)
                Data();
            (*Passed)(P);
        }
    }

private:
    std::string_view View(const TPiece& Piece) const {
        return Piece.Data ? std::string_view(Piece.Data, Piece.Size)
                          : std::string_view(Arena.data() + Piece.Offset, Piece.Size);
    }

    // Text up to the next tag, handed on in pieces between references.
    void Data() {
        const char* Start = P;
        P = FindTextStop(P, End);
        if (P > Start)
            Handler.Text(std::string_view(Start, static_cast<std::size_t>(P - Start)));
        if (P == End)
            return;
        if (*P == '\0') {
            ++P;
        } else if (*P == '&') {
            Scratch.clear();
            ++P;
            Reference(false, Scratch);
            Handler.Text(Scratch);
        } else {
            TagOpen();
        }
    }

    // After "<".
    void TagOpen() {
        const char* const Less = P++;
        if (P == End) {
            Handler.Text("<");
        } else if (*P == '!') {
            ++P;
            MarkupDeclaration();
        } else if (*P == '/') {
            ++P;
            if (P == End) {
                Handler.Text("</");
            } else if (IsAlpha(*P)) {
                Tag(true);
            } else if (*P == '>') {
                ++P; // "</>" is nothing
            } else {
                BogusComment();
            }
        } else if (IsAlpha(*P)) {
            Tag(false);
        } else if (*P == '?') {
            BogusComment();
        } else {
            Handler.Text(std::string_view(Less, 1));
        }
    }

    void MarkupDeclaration() {
        const std::string_view Rest(P, static_cast<std::size_t>(End - P));
        if (Rest.compare(0, 2, "--") == 0) {
            P += 2;
            Comment();
            return;
        }
        // DOCTYPE, CDATA outside foreign content and the rest alike end at
        // the next ">".
        BogusComment();
    }

    // After "<!--": up to "-->" or "--!>"; "<!-->" and "<!--->" are empty.
    void Comment() {
        if (P < End && *P == '>') {
            ++P;
            return;
        }
        if (End - P >= 2 && P[0] == '-' && P[1] == '>') {
            P += 2;
            return;
        }
        for (const char* Q = P; Q < End; ++Q) {
            Q = static_cast<const char*>(std::memchr(Q, '-', static_cast<std::size_t>(End - Q)));
            if (!Q)
                break;
            if (End - Q >= 3 && Q[1] == '-' && Q[2] == '>') {
                P = Q + 3;
                return;
            }
            if (End - Q >= 4 && Q[1] == '-' && Q[2] == '!' && Q[3] == '>') {
                P = Q + 4;
                return;
            }
        }
        P = End; // unclosed: the rest is comment
    }

    void BogusComment() {
        const void* Close = std::memchr(P, '>', static_cast<std::size_t>(End - P));
        P = Close ? static_cast<const char*>(Close) + 1 : End;
    }

    // A tag's or attribute's name from P, which is not a stop, up to a byte
    // of Stops, lower-cased and with NUL as U+FFFD. Names in lower case,
    // as nearly all are, are read where they stand.
    TPiece ReadName(std::uint8_t Stops) {
        const char* const Start = P;
        if (!(ClassOf(*P) & bcCare)) {
            // The first byte is the name's whatever it is: a leading "="
            // belongs to an attribute's name. A local pointer, which the
            // loop need not store at every byte.
            const char* Q = P + 1;
            while (Q < End && !(ClassOf(*Q) & (Stops | bcCare)))
                ++Q;
            P = Q;
            if (Q == End || !(ClassOf(*Q) & bcCare))
                return {Start, 0, static_cast<std::size_t>(Q - Start)};
        }
        const std::size_t Offset = Arena.size();
        Arena.append(Start, static_cast<std::size_t>(P - Start));
        do {
            if (*P == '\0')
                Arena.append(Replacement);
            else
                Arena += Lower(*P);
            ++P;
        } while (P < End && !(ClassOf(*P) & Stops));
        return {nullptr, Offset, Arena.size() - Offset};
    }

    // At a tag name's first letter. A tag that the input ends inside is
    // dropped, as the standard's EOF in a tag is. Inline in the loop over
    // the input, which then saves its registers once, not at every tag.
    [[gnu::always_inline]] void Tag(bool EndTag) {
        if (!PlainTag(EndTag))
            AnyTag(EndTag);
    }

    // Any tag, byte by byte. Out of line, so that the common tag's code
    // around it need not save the registers that this one uses.
    [[gnu::noinline]] void AnyTag(bool EndTag) {
        Arena.clear();
        Spans.clear();
        const TPiece NamePiece = ReadName(bcSpace | bcEndsName);
        bool SelfClosing = false;
        for (;;) {
            while (P < End && IsSpace(*P))
                ++P;
            if (P == End)
                return;
            if (*P == '>') {
                ++P;
                break;
            }
            if (*P == '/') {
                ++P;
                if (P < End && *P == '>') {
                    ++P;
                    SelfClosing = true;
                    break;
                }
                continue;
            }
            if (!Attribute())
                return;
        }
        Name = View(NamePiece);
        if (EndTag) {
            Handler.EndTag(Name);
            return;
        }
        // Each view stored where it goes: one built whole on the stack and
        // then copied was read back before its stores had landed.
        Attributes.resize(Spans.size());
        THtmlAttribute* Out = Attributes.data();
        for (const TSpan& S : Spans) {
            Out->Name = View(S.Name);
            Out->Value = View(S.Value);
            ++Out;
        }
        Handler.StartTag(Name, Attributes, SelfClosing);
        if (const TRawText Raw = RawTextOf(Name))
            RawText(Raw);
    }

    // Where FindNameStop stops, by way of the lower-case letters that
    // nearly every name is all of.
    const char* NameStop(const char* Q) const {
        Q = SkipLowerCase(Q, End);
        if (Q < End && !(ClassOf(*Q) & bcNameStop))
            Q = FindNameStop(Q, End);
        return Q;
    }

    // Adds an attribute of the common tag unless its name came before;
    // false where there are too many to compare it with one by one.
    bool Keep(std::string_view AttributeName, std::string_view Value, std::uint64_t& NameBits) {
        // A bit for each length and first byte seen: the names are compared
        // only where the new one's bit was set already.
        const std::uint64_t Bit = std::uint64_t(1)
                                  << ((AttributeName.size() * 8 +
                                       static_cast<unsigned char>(AttributeName[0])) &
                                      63);
        if (NameBits & Bit) {
            if (Attributes.size() >= FewAttributes)
                return false;
            for (const THtmlAttribute& Old : Attributes)
                if (Old.Name == AttributeName)
                    return true;
        }
        NameBits |= Bit;
        Attributes.push_back({AttributeName, Value});
        return true;
    }

    // The common tag, read in blocks: names in lower case, values without
    // references or NUL, no name compared with more than sixteen before
    // it, all of it before the input's end. Its views are the input's
    // bytes, so that there is nothing to copy. False, with nothing handed
    // on, where the tag is another; Tag then reads it again from its first
    // letter, so that no tag is read more than twice.
    [[gnu::always_inline]] bool PlainTag(bool EndTag) {
        const char* Q = NameStop(P);
        if (Q == End || !(ClassOf(*Q) & (bcSpace | bcEndsName)))
            return false;
        const std::string_view TagName(P, static_cast<std::size_t>(Q - P));
        if (EndTag && *Q == '>') { // as nearly every end tag is
            P = Q + 1;
            Name = TagName;
            Handler.EndTag(Name);
            return true;
        }
        Attributes.clear();
        std::uint64_t NameBits = 0;
        bool SelfClosing = false;
        // The input's end anywhere in the tag leaves it to the general
        // reading, which drops it.
        for (;;) {
            if (Q == End)
                return false;
            while (IsSpace(*Q))
                if (++Q == End)
                    return false;
            if (*Q == '>') {
                ++Q;
                break;
            }
            if (*Q == '/') {
                if (++Q < End && *Q == '>') {
                    ++Q;
                    SelfClosing = true;
                    break;
                }
                continue;
            }
            std::size_t NameSize, ValueSize;
            if (ReadPlainAttribute(Q, End, NameSize, ValueSize)) {
                if (!Keep({Q, NameSize}, {Q + NameSize + 2, ValueSize}, NameBits))
                    return false;
                Q += NameSize + ValueSize + 3;
                continue;
            }
            const char* const NameStart = Q;
            Q = NameStop(Q);
            if (Q == NameStart || Q == End)
                return false;
            const std::uint8_t Stop = ClassOf(*Q);
            if (!(Stop & (bcSpace | bcEndsName | bcEquals)))
                return false;
            const std::string_view AttributeName(NameStart,
                                                 static_cast<std::size_t>(Q - NameStart));
            if (Stop & bcSpace)
                while (IsSpace(*Q))
                    if (++Q == End)
                        return false;
            std::string_view AttributeValue(Q, 0);
            if (*Q == '=') {
                if (++Q == End)
                    return false;
                while (IsSpace(*Q))
                    if (++Q == End)
                        return false;
                const char* ValueStart;
                if (*Q == '"' || *Q == '\'') {
                    const char Quote = *Q;
                    ValueStart = Q + 1;
                    Q = FindQuotedStop(ValueStart, End, Quote);
                    if (Q == End || *Q != Quote)
                        return false;
                    AttributeValue =
                        std::string_view(ValueStart, static_cast<std::size_t>(Q - ValueStart));
                    ++Q;
                } else {
                    ValueStart = Q;
                    Q = FindUnquotedStop(Q, End);
                    if (Q == End || !(ClassOf(*Q) & (bcSpace | bcEndsName)))
                        return false; // "&", NUL or another control: read as the general case does
                    AttributeValue =
                        std::string_view(ValueStart, static_cast<std::size_t>(Q - ValueStart));
                }
            }
            if (!Keep(AttributeName, AttributeValue, NameBits))
                return false;
        }
        P = Q;
        Name = TagName;
        if (EndTag) {
            Handler.EndTag(Name);
            return true;
        }
        Handler.StartTag(Name, Attributes, SelfClosing);
        if (const TRawText Raw = RawTextOf(Name))
            RawText(Raw);
        return true;
    }

    // One attribute from its name's first character on; false where the
    // input ends inside it.
    bool Attribute() {
        const std::size_t Mark = Arena.size();
        TSpan S;
        S.Name = ReadName(bcSpace | bcEndsName | bcEquals);
        while (P < End && IsSpace(*P))
            ++P;
        S.Value = {P, 0, 0};
        if (P < End && *P == '=') {
            ++P;
            while (P < End && IsSpace(*P))
                ++P;
            if (P == End)
                return false;
            if (*P == '"' || *P == '\'') {
                const char Quote = *P++;
                S.Value = Value([Quote](char C) { return C == Quote; });
                if (P == End)
                    return false;
                ++P;
            } else {
                S.Value = Value([](char C) { return IsSpace(C) || C == '>'; });
            }
        }
        if (Repeated(S.Name))
            Arena.resize(Mark);
        else
            Spans.push_back(S);
        return true;
    }

    // A value from P up to the byte that Ends it, or to the input's end:
    // where it holds no reference and no NUL, the input's bytes themselves.
    template <typename TEnds> TPiece Value(TEnds Ends) {
        const auto Plain = [&Ends](char C) { return !Ends(C) && C != '&' && C != '\0'; };
        const char* Start = P;
        const char* Q = P;
        while (Q < End && Plain(*Q))
            ++Q;
        P = Q;
        if (Q == End || Ends(*Q))
            return {Start, 0, static_cast<std::size_t>(Q - Start)};
        const std::size_t Offset = Arena.size();
        Arena.append(Start, static_cast<std::size_t>(P - Start));
        while (P < End && !Ends(*P)) {
            if (*P == '&') {
                ++P;
                Reference(true, Arena);
            } else if (*P == '\0') {
                Arena.append(Replacement);
                ++P;
            } else {
                Start = P;
                while (P < End && Plain(*P))
                    ++P;
                Arena.append(Start, static_cast<std::size_t>(P - Start));
            }
        }
        return {nullptr, Offset, Arena.size() - Offset};
    }

    // Whether a tag's attribute of this name came before: the standard
    // drops the later ones. A long list is looked up in a set, so that a
    // tag of a million attributes takes as long as a million tags.
    bool Repeated(const TPiece& Piece) {
        const std::string_view New = View(Piece);
        if (Spans.size() < FewAttributes) {
            for (const TSpan& Old : Spans)
                if (View(Old.Name) == New)
                    return true;
            return false;
        }
        if (Spans.size() == FewAttributes) {
            Seen.clear();
            for (const TSpan& Old : Spans)
                Seen.emplace(View(Old.Name));
        }
        return !Seen.emplace(New).second;
    }

    // Past "&": appends what the reference stands for, or the "&" itself
    // where there is none.
    void Reference(bool InAttribute, std::string& Out) {
        if (P < End && *P == '#') {
            NumericReference(Out);
            return;
        }
        // The one that spreadsheets write for each "&" of a cell, without
        // the search for the longest name.
        if (End - P >= 4 && std::memcmp(P, "amp;", 4) == 0) {
            Out += '&';
            P += 4;
            return;
        }
        const char* Q = P;
        while (Q < End && IsAlphanumeric(*Q) && static_cast<std::size_t>(Q - P) <= LongestName)
            ++Q;
        const std::size_t Run = static_cast<std::size_t>(Q - P);
        if (Run > 0 && Run < LongestName && Q < End && *Q == ';') {
            if (const char* Text = FindReference(std::string_view(P, Run + 1))) {
                Out.append(Text);
                P = Q + 1;
                return;
            }
        }
        // The longest legacy name that the run starts with.
        for (std::size_t Length = std::min(Run, LongestLegacyName); Length >= 2; --Length) {
            const char* Text = FindReference(std::string_view(P, Length));
            if (!Text)
                continue;
            // In a value, "&copy=" and "&copyx" stay as they are, for the
            // sake of URLs' query strings.
            const char* After = P + Length;
            if (InAttribute && After < End && (*After == '=' || IsAlphanumeric(*After)))
                break;
            Out.append(Text);
            P = After;
            return;
        }
        Out += '&';
    }

    // At "#".
    void NumericReference(std::string& Out) {
        const char* Q = P + 1;
        const bool Hex = Q < End && (*Q == 'x' || *Q == 'X');
        if (Hex)
            ++Q;
        const char* const Digits = Q;
        std::uint32_t Value = 0;
        for (; Q < End; ++Q) {
            unsigned Digit;
            if (IsDigit(*Q))
                Digit = static_cast<unsigned>(*Q - '0');
            else if (Hex && Lower(*Q) >= 'a' && Lower(*Q) <= 'f')
                Digit = static_cast<unsigned>(Lower(*Q) - 'a' + 10);
            else
                break;
            Value = std::min<std::uint32_t>(Value * (Hex ? 16 : 10) + Digit, 0x110000);
        }
        if (Q == Digits) { // "&#" and "&#x" without a digit stay as they are
            Out += '&';
            return;
        }
        if (Q < End && *Q == ';')
            ++Q;
        P = Q;
        AppendNumericReference(Value, Out);
    }

    // Past the start tag of a raw text element: its text, up to an end tag
    // of its name, which is then read as any tag.
    void RawText(TRawText Raw) {
        const char* Start = P;
        const char* Stop = End;
        if (Raw != rtToTheEnd)
            for (const char* Q = P; Q < End; ++Q) {
                Q = static_cast<const char*>(
                    std::memchr(Q, '<', static_cast<std::size_t>(End - Q)));
                if (!Q)
                    break;
                if (ClosesRawText(Q)) {
                    Stop = Q;
                    break;
                }
            }
        const std::string_view Text(Start, static_cast<std::size_t>(Stop - Start));
        if (Raw != rtReferences ||
            Text.find_first_of(std::string_view("&\0", 2)) == std::string_view::npos) {
            if (!Text.empty())
                Handler.Text(Text);
        } else {
            std::string Decoded;
            for (P = Start; P < Stop;) {
                if (*P == '&') {
                    ++P;
                    const char* Keep = End;
                    End = Stop; // a reference cannot reach past the end tag
                    Reference(false, Decoded);
                    End = Keep;
                } else if (*P == '\0') {
                    Decoded.append(Replacement);
                    ++P;
                } else {
                    Decoded += *P++;
                }
            }
            Handler.Text(Decoded);
        }
        P = Stop;
    }

    // Whether "</name" at Q, followed by white space, "/" or ">", ends the
    // element of Name.
    bool ClosesRawText(const char* Q) const {
        if (static_cast<std::size_t>(End - Q) < Name.size() + 3 || Q[1] != '/')
            return false;
        for (std::size_t I = 0; I < Name.size(); ++I)
            if (Lower(Q[2 + I]) != Name[I])
                return false;
        const char After = Q[2 + Name.size()];
        return IsSpace(After) || After == '/' || After == '>';
    }

    const char* P;
    const char* End;
    THtmlHandler& Handler;
    std::string_view Name; // of the last tag, into the input or Arena
    std::string Arena;     // the tag's names and values that differ from the input's bytes
    std::vector<TSpan> Spans;
    std::unordered_set<std::string> Seen; // the names of a long list's attributes
    std::vector<THtmlAttribute> Attributes;
    std::string Scratch;
};

} // namespace

void TokenizeHtml(std::string_view Html, THtmlHandler& Handler, const TPassedInput* Passed) {
    TTokenizer(Html, Handler).Run(Passed);
}

void AppendNumericReference(char32_t C, std::string& Out) {
    if (C == 0 || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
        C = 0xFFFD;
    else if (C >= 0x80 && C <= 0x9F && C1Characters[C - 0x80] != 0)
        C = C1Characters[C - 0x80];
    char Bytes[4];
    Out.append(Bytes, static_cast<std::size_t>(PutUtf8(C, Bytes) - Bytes));
}

bool ReplaceInvalidUtf8(std::string_view Bytes, std::string& Out) {
    const char* const Begin = Bytes.data();
    const char* const Finish = Begin + Bytes.size();
    // Past the valid sequences from Q on: runs of ASCII, most of a
    // spreadsheet's HTML, in blocks.
    const auto SkipValid = [Finish](const char* Q) {
        char32_t Ignored;
        for (std::size_t Length;
             (Q = SkipAscii(Q, Finish)) < Finish && (Length = DecodeUtf8(Q, Finish, Ignored)) > 0;)
            Q += Length;
        return Q;
    };
    const char* Q = SkipValid(Begin);
    if (Q == Finish)
        return false;
    Out.assign(Begin, static_cast<std::size_t>(Q - Begin));
    Out.reserve(Bytes.size() + Bytes.size() / 8);
    while (Q < Finish) {
        Out.append(Replacement);
        const char* const Valid = SkipValid(++Q);
        Out.append(Q, static_cast<std::size_t>(Valid - Q));
        Q = Valid;
    }
    return true;
}
