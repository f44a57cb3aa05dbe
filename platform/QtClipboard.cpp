#include "Clipboard.h"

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
        const QByteArray Bytes = Data->text().toUtf8();
        return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
    }

    void SetText(const std::string& Text) override {
        QGuiApplication::clipboard()->setText(
            QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())),
            QClipboard::Clipboard);
    }
};

} // namespace

TClipboard& SystemClipboard() {
    static TQtClipboard Clipboard;
    return Clipboard;
}
