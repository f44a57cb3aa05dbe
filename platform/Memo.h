// A hidden multi-line text buffer. Its text is bytes; nothing draws it and
// nothing is typed into it, so it is no widget, and it stays cheap for
// texts of many megabytes.
//
// Text enters by a paste from the clipboard, which also keeps the
// clipboard's HTML flavour beside the text, and leaves by a copy.
#pragma once

#include "Clipboard.h"

#include <QObject>
#include <string>
#include <string_view>

class TMemo : public QObject {
public:
    // The break that Add puts after each line, and that the clipboard gets:
    // LF, as every Linux program pastes it.
    static constexpr std::string_view LineBreak = "\n";

    TMemo(QObject* Owner, int Left, int Top, int Width, int Height);

    // Designed geometry; the buffer is never visible.
    const int Left, Top, Width, Height;

    const std::string& Text() const { return Bytes; }
    // The HTML flavour of the last paste; empty where it had none.
    const std::string& Html() const { return HtmlBytes; }
    void SetText(std::string Text);
    void Clear();
    // Hands the text over, with the memory it holds, to be filled elsewhere
    // and given back by SetText; the buffer is then empty.
    std::string TakeText();

    // Appends the line and a break, after a break of its own where the text
    // lacks one at its end.
    void Add(std::string_view Line);

    void SelectAll();
    void PasteFromClipboard();
    void CopyToClipboard(); // copies the selection

    void SetClipboard(TClipboard* Board) { Clipboard = Board; }

private:
    std::string Bytes;
    std::string HtmlBytes;
    std::size_t SelStart = 0, SelLength = 0;
    TClipboard* Clipboard;
};
