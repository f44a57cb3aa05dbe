/*
 * Gives the program one clipboard object backed by the Qt application's system clipboard: reading
 * collects its plain text and its HTML where present, and writing replaces it with plain text.
 */
#include "Clipboard.h"

#include "Bytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class TQtClipboard : public TClipboard {
public:
    TClipboardContents Contents() override {
        TClipboardContents Contents;
        // Reads the Clipboard mode, not the X11 selection; a null result leaves both fields empty.
        const QMimeData* Data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!Data)
            return Contents;
        if (Data->hasText())
            Contents.Text = ToBytes(Data->text());
        if (Data->hasHtml())
            Contents.Html = ToBytes(Data->html());
        return Contents;
    }

    void SetText(const std::string& Text) override {
        QGuiApplication::clipboard()->setText(FromBytes(Text), QClipboard::Clipboard);
    }
};

} // namespace

TClipboard& SystemClipboard() {
    static TQtClipboard Clipboard;
    return Clipboard;
}
