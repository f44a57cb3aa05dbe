// The system clipboard, as UTF-8 bytes. The real one is Qt's clipboard (not
// the primary selection); tests put a fake in its place.
#pragma once

#include <string>

// What a paste takes from the clipboard, read at one moment: its text, and
// the HTML flavour that a spreadsheet puts beside it. Each is empty when the
// clipboard has none.
struct TClipboardContents {
    std::string Text;
    std::string Html;
};

class TClipboard {
public:
    virtual ~TClipboard() = default;
    virtual TClipboardContents Contents() = 0;
    // Replaces whatever the clipboard held.
    virtual void SetText(const std::string& Text) = 0;
};

TClipboard& SystemClipboard();
