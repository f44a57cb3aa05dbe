// The interface's language as the locale chooses it at start: our texts
// from the built-in translation, Qt's own (the line edit's menu, the
// buttons of a box) from Qt's translations, so that one language holds
// throughout the window.
#include "platform/Forms.h"
#include "platform/Languages.h"
#include "platform/Messages.h"
#include "platform/Translate.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// An environment variable as the case sets it, and as it was afterwards.
class TEnvGuard {
public:
    explicit TEnvGuard(const char* Name) : Name(Name) {
        if (const char* Value = std::getenv(Name))
            Old = Value;
    }
    ~TEnvGuard() {
        if (Old)
            ::setenv(Name, Old->c_str(), 1);
        else
            ::unsetenv(Name);
    }
    TEnvGuard(const TEnvGuard&) = delete;
    TEnvGuard& operator=(const TEnvGuard&) = delete;

private:
    const char* Name;
    std::optional<std::string> Old;
};

QString FromStd(const std::string& Text) {
    return QString::fromStdString(Text);
}

QString Either(bool German, const char* De, const char* En) {
    return QString::fromUtf8(German ? De : En);
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheLocale_data();
    void followsTheLocale();
    void cleanup() { UseLanguage(lgGerman); }
};

void LanguageTest::followsTheLocale_data() {
    QTest::addColumn<QByteArray>("LcAll");
    QTest::addColumn<QByteArray>("Lang");
    QTest::addColumn<bool>("German");
    const struct {
        const char *Name, *LcAll, *Lang;
        bool German;
    } Rows[] = {
        {"en_US", "", "en_US.UTF-8", false},
        {"de_DE", "", "de_DE.UTF-8", true},
        {"de_AT", "", "de_AT", true},
        {"C", "", "C", true},
        {"C.UTF-8", "", "C.UTF-8", true},
        {"POSIX", "", "POSIX", true},
        {"nothing set", "", "", true},
        {"fr_FR", "", "fr_FR.UTF-8", false},
        {"dsb_DE is not German", "", "dsb_DE.UTF-8", false},
        {"LC_ALL over LANG", "en_GB.UTF-8", "de_DE.UTF-8", false},
    };
    for (const auto& R : Rows)
        QTest::newRow(R.Name) << QByteArray(R.LcAll) << QByteArray(R.Lang) << R.German;
}

void LanguageTest::followsTheLocale() {
    QFETCH(QByteArray, LcAll);
    QFETCH(QByteArray, Lang);
    QFETCH(bool, German);
    const TEnvGuard GuardAll("LC_ALL"), GuardMessages("LC_MESSAGES"), GuardLang("LANG");
    ::unsetenv("LC_MESSAGES");
    for (const auto& [Name, Value] : {std::pair{"LC_ALL", LcAll}, std::pair{"LANG", Lang}}) {
        if (Value.isEmpty())
            ::unsetenv(Name);
        else
            ::setenv(Name, Value.constData(), 1);
    }
    UseLocaleLanguage(); // as the program starts
    QCOMPARE(CurrentLanguage(), German ? lgGerman : lgEnglish);

    // Our texts; the German ones character for character as before.
    QCOMPARE(FromStd(RetrySaveCaption()), Either(German, "Erneut versuchen", "Try again"));
    QCOMPARE(FromStd(CannotWriteMessage("/x/Quorvel.ini")),
             Either(German, "nach /x/Quorvel.ini kann nicht geschrieben werden",
                    "cannot write to /x/Quorvel.ini"));
    QCOMPARE(FromStd(Tr("Zwischenablage konvertieren")),
             Either(German, "Zwischenablage konvertieren", "Convert clipboard"));

    // Qt's own texts in the window: its caption field's context menu.
    const auto Form = std::make_unique<TForm1>(std::string("/nonexistent/Quorvel.ini"));
    // The window's own texts, the second part's included.
    QCOMPARE(Form->SpeedButton1->Caption(),
             Either(German, "Zwischenablage konvertieren", "Convert clipboard"));
    QCOMPARE(Form->GroupBox1->title(), Either(German, "Anleitung", "Instructions"));
    QCOMPARE(Form->Label1->text(),
             Either(German, "1. Gewünschte Tabellenzellen in Excel markieren",
                    "1. Select the cells you want in your spreadsheet"));
    QCOMPARE(Form->RuleToggle(0)->accessibleName(), Either(German, "Linie links", "Left rule"));
    QCOMPARE(Form->StatusLine1->text(),
             Either(German, "Zellen kopieren, dann \"Zwischenablage konvertieren\" klicken.",
                    "Copy cells in your spreadsheet, then click \"Convert clipboard\"."));
    const std::unique_ptr<QMenu> Menu(Form->Edit1->createStandardContextMenu());
    QVERIFY(!Menu->actions().isEmpty());
    QCOMPARE(Menu->actions().first()->text(),
             Either(German, "&Rückgängig\tStrg+Z", "&Undo\tCtrl+Z"));
    // And a box's standard buttons.
    QDialogButtonBox Buttons(QDialogButtonBox::Cancel);
    QCOMPARE(Buttons.button(QDialogButtonBox::Cancel)->text(),
             Either(German, "Abbrechen", "Cancel"));
}

int main(int argc, char** argv) {
    TApplication App(argc, argv);
    App.SetTitle("Quorvel");
    LanguageTest Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "LanguageTest.moc"
