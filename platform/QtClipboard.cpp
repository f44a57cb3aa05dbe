#include "Clipboard.h"

#include "Bytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class TQtClipboard : public TClipboard {
public:
    std::string Text() override {
        const QMimeData* Data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!Data || !Data->hasText())
            return {};
        return ToBytes(Data->text());
    }

    std::string Html() override {
        const QMimeData* Data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!Data || !Data->hasHtml())
            return {};
        return ToBytes(Data->html());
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
