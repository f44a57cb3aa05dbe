// Texts are UTF-8 bytes everywhere in our code; Qt's strings only at the
// edge of a widget or the clipboard. Every crossing goes through these two.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

inline QString FromBytes(std::string_view Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

inline std::string ToBytes(const QString& Text) {
    const QByteArray Bytes = Text.toUtf8();
    return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}
