// A clipboard in memory, in place of the system's: what a copy put there,
// its HTML flavour, or no text at all, as when it holds a picture.
#pragma once

#include "platform/Clipboard.h"

#include <string>

class TFakeClipboard : public TClipboard {
public:
    std::string Held;
    std::string HeldHtml;
    bool HasText = true;
    TClipboardContents Contents() override { return {HasText ? Held : std::string(), HeldHtml}; }
    void SetText(const std::string& T) override {
        Held = T;
        HeldHtml.clear();
        HasText = true;
    }
};
