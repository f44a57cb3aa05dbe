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

    void SetText(const std::string& Text) override {
        QGuiApplication::clipboard()->setText(FromBytes(Text), QClipboard::Clipboard);
    }
};

} // namespace

TClipboard& SystemClipboard() {
    static TQtClipboard Clipboard;
    return Clipboard;
}
