/*
 * Holds a byte buffer with a byte-offset selection that pastes replace and copies read, through a
 * clipboard that SetClipboard can swap for another. SetText, Clear and TakeText each reset the
 * selection to the start and drop the pasted HTML.
 */
#include "Memo.h"

#include <utility>

TMemo::TMemo(QObject* Owner, int Left, int Top, int Width, int Height)
    : QObject(Owner), Left(Left), Top(Top), Width(Width), Height(Height),
      Clipboard(&SystemClipboard()) {}

void TMemo::SetText(std::string Text) {
    Bytes = std::move(Text);
    HtmlBytes.clear();
    SelStart = SelLength = 0;
}

void TMemo::Clear() {
    SetText({});
}

std::string TMemo::TakeText() {
    std::string Text = std::move(Bytes);
    Clear();
    return Text;
}

void TMemo::Add(std::string_view Line) {
    // A text that already ends in CR or LF gets no extra break; "a" followed by Add("b") gives
    // "a\nb\n".
    if (!Bytes.empty() && Bytes.back() != '\n' && Bytes.back() != '\r')
        Bytes.append(LineBreak);
    Bytes.append(Line);
    Bytes.append(LineBreak);
}

void TMemo::SelectAll() {
    SelStart = 0;
    SelLength = Bytes.size();
}

void TMemo::PasteFromClipboard() {
    TClipboardContents Pasted = Clipboard->Contents();
    const std::size_t Size = Pasted.Text.size();
    if (Bytes.empty())
        Bytes = std::move(Pasted.Text); // the usual case, after Clear: no second copy
    else
        Bytes.replace(SelStart, SelLength, Pasted.Text);
    HtmlBytes = std::move(Pasted.Html);
    // The caret lands after the pasted text: pasting 3 bytes at offset 2 leaves SelStart at 5 with
    // nothing selected.
    SelStart += Size;
    SelLength = 0;
}

void TMemo::CopyToClipboard() {
    if (SelLength == 0)
        return;
    if (SelLength == Bytes.size())
        Clipboard->SetText(Bytes); // the whole text, as after SelectAll: no copy
    else
        Clipboard->SetText(Bytes.substr(SelStart, SelLength));
}
