#include "HtmlTokenizer.h"

#include "CharacterReferences.h"
#include "conversion/TextDecoding.h"
#include "conversion/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace {

bool IsSpace(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\f' || C == '\r';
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
    const TCharacterReference* const End = CharacterReferences + CharacterReferenceCount;
    const TCharacterReference* Found = std::lower_bound(
        CharacterReferences, End, Name,
        [](const TCharacterReference& R, std::string_view N) { return R.Name < N; });
    return Found != End && Found->Name == Name ? Found->Text : nullptr;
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

TRawText RawTextOf(std::string_view Name) {
    if (Name == "style" || Name == "script" || Name == "xmp" || Name == "iframe" ||
        Name == "noembed" || Name == "noframes" || Name == "noscript")
        return rtRaw;
    if (Name == "title" || Name == "textarea")
        return rtReferences;
    if (Name == "plaintext")
        return rtToTheEnd;
    return rtNone;
}

class TTokenizer {
    // An attribute's name and value as offsets into Arena, which may move.
    struct TSpan {
        std::size_t Name = 0, NameLength = 0, Value = 0;
    };

public:
    TTokenizer(std::string_view Html, THtmlHandler& Handler)
        : P(Html.data()), End(Html.data() + Html.size()), Handler(Handler) {}

    void Run() {
        while (P < End)
            Data();
    }

private:
    // Text up to the next tag, handed on in pieces between references.
    void Data() {
        const char* Start = P;
        while (P < End && *P != '<' && *P != '&' && *P != '\0')
            ++P;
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

    // At a tag name's first letter. A tag that the input ends inside is
    // dropped, as the standard's EOF in a tag is.
    void Tag(bool EndTag) {
        Name.clear();
        Arena.clear();
        Spans.clear();
        while (P < End && !IsSpace(*P) && *P != '/' && *P != '>') {
            if (*P == '\0')
                Name.append(Replacement);
            else
                Name += Lower(*P);
            ++P;
        }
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
        if (EndTag) {
            Handler.EndTag(Name);
            return;
        }
        Attributes.clear();
        for (const TSpan& S : Spans)
            Attributes.push_back(
                {std::string_view(Arena.data() + S.Name, S.NameLength), Arena.data() + S.Value});
        Handler.StartTag(Name, Attributes, SelfClosing);
        if (const TRawText Raw = RawTextOf(Name))
            RawText(Raw);
    }

    // One attribute from its name's first character on; false where the
    // input ends inside it.
    bool Attribute() {
        TSpan S;
        S.Name = Arena.size();
        // A leading "=" belongs to the name.
        do {
            if (*P == '\0')
                Arena.append(Replacement);
            else
                Arena += Lower(*P);
            ++P;
        } while (P < End && !IsSpace(*P) && *P != '/' && *P != '>' && *P != '=');
        S.NameLength = Arena.size() - S.Name;
        Arena += '\0';
        while (P < End && IsSpace(*P))
            ++P;
        S.Value = Arena.size();
        if (P < End && *P == '=') {
            ++P;
            while (P < End && IsSpace(*P))
                ++P;
            if (P == End)
                return false;
            if (*P == '"' || *P == '\'') {
                const char Quote = *P++;
                while (P < End && *P != Quote)
                    ValueCharacter();
                if (P == End)
                    return false;
                ++P;
            } else {
                while (P < End && !IsSpace(*P) && *P != '>')
                    ValueCharacter();
            }
        }
        Arena += '\0';
        if (Repeated(S))
            Arena.resize(S.Name);
        else
            Spans.push_back(S);
        return true;
    }

    // Whether a tag's attribute of this name came before: the standard
    // drops the later ones. A long list is looked up in a set, so that a
    // tag of a million attributes takes as long as a million tags.
    bool Repeated(const TSpan& S) {
        const std::string_view New(Arena.data() + S.Name, S.NameLength);
        constexpr std::size_t FewAttributes = 16;
        if (Spans.size() < FewAttributes) {
            for (const TSpan& Old : Spans)
                if (std::string_view(Arena.data() + Old.Name, Old.NameLength) == New)
                    return true;
            return false;
        }
        if (Spans.size() == FewAttributes) {
            Seen.clear();
            for (const TSpan& Old : Spans)
                Seen.emplace(Arena.data() + Old.Name, Old.NameLength);
        }
        return !Seen.emplace(New).second;
    }

    void ValueCharacter() {
        if (*P == '&') {
            ++P;
            Reference(true, Arena);
        } else if (*P == '\0') {
            Arena.append(Replacement);
            ++P;
        } else {
            Arena += *P++;
        }
    }

    // Past "&": appends what the reference stands for, or the "&" itself
    // where there is none.
    void Reference(bool InAttribute, std::string& Out) {
        if (P < End && *P == '#') {
            NumericReference(Out);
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
    std::string Name;
    std::string Arena; // the tag's attribute names and values, each NUL-terminated
    std::vector<TSpan> Spans;
    std::unordered_set<std::string> Seen; // the names of a long list's attributes
    std::vector<THtmlAttribute> Attributes;
    std::string Scratch;
};

} // namespace

void TokenizeHtml(std::string_view Html, THtmlHandler& Handler) {
    TTokenizer(Html, Handler).Run();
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
    // The valid sequence at Q, or 0 where none begins there.
    const auto Valid = [Finish](const char* Q) {
        // ASCII eight bytes at a time: most of a spreadsheet's HTML.
        std::uint64_t Word;
        if (Finish - Q >= 8 && (std::memcpy(&Word, Q, 8), (Word & 0x8080808080808080u) == 0))
            return std::size_t(8);
        char32_t Ignored;
        return DecodeUtf8(Q, Finish, Ignored);
    };
    const char* Q = Begin;
    for (std::size_t Length; Q < Finish && (Length = Valid(Q)) > 0;)
        Q += Length;
    if (Q == Finish)
        return false;
    Out.assign(Begin, static_cast<std::size_t>(Q - Begin));
    Out.reserve(Bytes.size() + Bytes.size() / 8);
    while (Q < Finish) {
        if (const std::size_t Length = Valid(Q)) {
            Out.append(Q, Length);
            Q += Length;
        } else {
            Out.append(Replacement);
            ++Q;
        }
    }
    return true;
}
