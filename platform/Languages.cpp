/*
 * Keeps the chosen language and two translators: ours, which feeds Tr through SetTranslator, and
 * Qt's German one, installed in the application. UseLanguage tears both down before building the
 * new ones, so a switch leaves no stale translator. Qt's part is skipped until an application
 * object exists, which is why TApplication calls UseLanguage again.
 */
#include "Languages.h"

#include "Bytes.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdlib>
#include <memory>

namespace {

// Where qt_add_translations puts the compiled English texts.
const char* const OurEnglish = ":/translations/quorvel_en.qm";

TLanguage Chosen = lgGerman;
std::unique_ptr<QTranslator> Ours;
std::unique_ptr<QTranslator> Qts;

bool StartsAsWord(std::string_view Name, std::string_view Word) {
    // Word matches only as a whole leading part: "de_DE", "de.UTF-8" and "de@euro" count, "dev"
    // does not.
    if (Name.substr(0, Word.size()) != Word)
        return false;
    const std::string_view Rest = Name.substr(Word.size());
    return Rest.empty() || Rest.front() == '_' || Rest.front() == '.' || Rest.front() == '@';
}

std::string TranslateOurs(const char* Text) {
    // The German literal is the id, so the lookup needs no context.
    const QString Translated = Ours->translate(nullptr, Text);
    // An empty answer means no translation, so the German source text is shown.
    return Translated.isEmpty() ? std::string(Text) : ToBytes(Translated);
}

} // namespace

TLanguage LanguageOfLocale(std::string_view Name) {
    if (Name.empty() || StartsAsWord(Name, "C") || StartsAsWord(Name, "POSIX") ||
        StartsAsWord(Name, "de"))
        return lgGerman;
    return lgEnglish;
}

std::string MessagesLocale() {
    for (const char* Variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* Value = std::getenv(Variable); Value && Value[0])
            return Value;
    return "C";
}

void UseLanguage(TLanguage Language) {
    Chosen = Language;
    // Tr is unhooked before Ours is destroyed, so it never calls a translator that is gone.
    SetTranslator(nullptr);
    Ours.reset();
    if (Language == lgEnglish) {
        Ours = std::make_unique<QTranslator>();
        // When the English file fails to load, Tr keeps no translator and answers in German.
        if (Ours->load(QString::fromLatin1(OurEnglish)))
            SetTranslator(TranslateOurs);
    }
    if (!QCoreApplication::instance())
        return;
    if (Qts)
        QCoreApplication::removeTranslator(Qts.get());
    Qts.reset();
    // Qt's own texts are English at the source; German comes from the
    // system's translations, which a missing package leaves English.
    if (Language == lgGerman) {
        Qts = std::make_unique<QTranslator>();
        if (Qts->load(QStringLiteral("qt_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(Qts.get());
    }
}

void UseLocaleLanguage() {
    UseLanguage(LanguageOfLocale(MessagesLocale()));
}

TLanguage CurrentLanguage() {
    return Chosen;
}
