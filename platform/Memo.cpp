#include "Memo.h"

#include <algorithm>
#include <limits>
#include <utility>

TMemo::TMemo(QObject* Owner, int Left, int Top, int Width, int Height)
    : QObject(Owner), Left(Left), Top(Top), Width(Width), Height(Height),
      Clipboard(&SystemClipboard()) {}

void TMemo::SetText(std::string Text) {
    Bytes = std::move(Text);
    SelStart = SelLength = 0;
    Indexed = false;
}

void TMemo::Clear() {
    SetText({});
}

void TMemo::IndexLines() const {
    if (Indexed)
        return;
    Lines.clear();
    std::size_t Begin = 0;
    const std::size_t Size = Bytes.size();
    for (std::size_t I = 0; I < Size; ++I) {
        const char C = Bytes[I];
        if (C != '\r' && C != '\n')
            continue;
        Lines.emplace_back(Begin, I);
        if (C == '\r' && I + 1 < Size && Bytes[I + 1] == '\n')
            ++I;
        Begin = I + 1;
    }
    if (Begin < Size)
        Lines.emplace_back(Begin, Size);
    Indexed = true;
}

int TMemo::Count() const {
    IndexLines();
    return static_cast<int>(std::min<std::size_t>(Lines.size(), std::numeric_limits<int>::max()));
}

std::string TMemo::Line(int Index) const {
    IndexLines();
    if (Index < 0 || static_cast<std::size_t>(Index) >= Lines.size())
        return {};
    const auto [Begin, End] = Lines[static_cast<std::size_t>(Index)];
    return Bytes.substr(Begin, End - Begin);
}

void TMemo::Add(std::string_view Line) {
    // The new line goes where line Count would begin: after a final break,
    // so a text that lacks one gets it first.
    if (!Bytes.empty() && Bytes.back() != '\n' && Bytes.back() != '\r') {
        Bytes.append(LineBreak);
        Indexed = false;
    }
    const std::size_t Begin = Bytes.size();
    Bytes.append(Line);
    const std::size_t End = Bytes.size();
    Bytes.append(LineBreak);
    if (Line.find_first_of("\r\n") != std::string_view::npos)
        Indexed = false; // a line with breaks of its own is several lines
    else if (Indexed)
        Lines.emplace_back(Begin, End);
}

void TMemo::SelectAll() {
    SelStart = 0;
    SelLength = Bytes.size();
}

void TMemo::PasteFromClipboard() {
    std::string Pasted = Clipboard->Text();
    const std::size_t Size = Pasted.size();
    if (Bytes.empty())
        Bytes = std::move(Pasted); // the usual case, after Clear: no second copy
    else
        Bytes.replace(SelStart, SelLength, Pasted);
    SelStart += Size;
    SelLength = 0;
    Indexed = false;
}

void TMemo::CopyToClipboard() {
    if (SelLength == 0)
        return;
    if (SelLength == Bytes.size())
        Clipboard->SetText(Bytes); // the whole text, as after SelectAll: no copy
    else
        Clipboard->SetText(Bytes.substr(SelStart, SelLength));
}
