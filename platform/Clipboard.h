// The system clipboard's text, as UTF-8 bytes. The real one is Qt's
// clipboard (not the primary selection); tests put a fake in its place.
#pragma once

#include <string>

class TClipboard {
public:
    virtual ~TClipboard() = default;
    // The empty text when the clipboard holds no text.
    virtual std::string Text() = 0;
    // Its HTML flavour, as a spreadsheet puts it beside the text; empty
    // when it has none.
    virtual std::string Html() = 0;
    // Replaces whatever the clipboard held.
    virtual void SetText(const std::string& Text) = 0;
};

TClipboard& SystemClipboard();
