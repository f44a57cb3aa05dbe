// A hidden multi-line text buffer. Its text is bytes; nothing draws it and
// nothing is typed into it, so it is no widget, and it stays cheap for
// texts of many megabytes.
//
// Its lines are cut exactly as the generator cuts rows: at CR LF, a lone LF
// or a lone CR, with no empty line after a final break and none in an empty
// text. Text enters by a paste from the clipboard and leaves by a copy.
#pragma once

#include "Clipboard.h"

#include <QObject>
#include <string>
#include <string_view>
#include <vector>

class TMemo : public QObject {
public:
    // The break that Add puts after each line, and that the clipboard gets:
    // LF, as every Linux program pastes it.
    static constexpr std::string_view LineBreak = "\n";

    TMemo(QObject* Owner, int Left, int Top, int Width, int Height);

    // Designed geometry and settings; the buffer is never visible.
    const int Left, Top, Width, Height;
    static constexpr bool Visible = false;
    static constexpr bool WantTabs = true;
    static constexpr bool WordWrap = false;

    const std::string& Text() const { return Bytes; }
    void SetText(std::string Text);
    void Clear();

    int Count() const;
    std::string Line(int Index) const; // the empty string past the last line
    void Add(std::string_view Line);

    void SelectAll();
    void PasteFromClipboard();
    // The clipboard's HTML flavour, which a paste of text leaves out.
    std::string ClipboardHtml() const { return Clipboard->Html(); }
    void CopyToClipboard(); // copies the selection

    void SetClipboard(TClipboard* Board) { Clipboard = Board; }

private:
    void IndexLines() const;

    std::string Bytes;
    std::size_t SelStart = 0, SelLength = 0;
    TClipboard* Clipboard;
    // Start and end (before the break) of each line, built on first use.
    mutable std::vector<std::pair<std::size_t, std::size_t>> Lines;
    mutable bool Indexed = false;
};
