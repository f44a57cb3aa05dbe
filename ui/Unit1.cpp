#include "Unit1.h"

#include "Icons.h"
#include "conversion/Grid.h"
#include "conversion/TabularGenerator.h"
#include "conversion/TextDecoding.h"
#include "html/HtmlTable.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"
#include "platform/ProfileFile.h"
#include "platform/SysUtils.h"
#include "settings/StoredOptions.h"

#include <QFontDatabase>
#include <QIcon>
#include <QShortcut>
#include <QToolTip>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

constexpr int ClientWidth = 522;
constexpr int ClientHeight = 415;
constexpr int WindowFontPixels = 11;
constexpr int ToggleFontPixels = 11;
constexpr int ToggleSize = 25;
constexpr const char* Version = QUORVEL_VERSION;

const std::vector<std::string> AlignmentItems = {"Linksbündig", "Zentriert", "Rechtsbündig"};

QString FirstFamilyOf(std::initializer_list<const char*> Families) {
    const QStringList Installed = QFontDatabase::families();
    for (const char* Family : Families)
        if (Installed.contains(FromBytes(Family), Qt::CaseInsensitive))
            return FromBytes(Family);
    return {};
}

// The designed font where the system has it; otherwise one of its metric
// twins, so that every caption fits where the layout puts it.
QFont WindowFont() {
    QFont Font(FirstFamilyOf({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                              "Arimo", "Helvetica", "Nimbus Sans"}));
    Font.setStyleHint(QFont::SansSerif);
    Font.setPixelSize(WindowFontPixels);
    return Font;
}

QFont ToggleFont() {
    QFont Font(FirstFamilyOf(
        {"Courier New", "Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"}));
    Font.setStyleHint(QFont::Monospace);
    Font.setPixelSize(ToggleFontPixels);
    Font.setStrikeOut(true);
    return Font;
}

void SetPreview(const TSpeedButton* Toggle, TShape* Line) {
    Line->SetPenColor(Toggle->Down() ? clBlack : clGray);
}

// WORKAROUND: Qt reads a clipboard that offers text/plain alone (as "xclip
// -t text/plain" does) as UTF-8, whatever it holds. UTF-16 then arrives
// with its NULs, each byte that is no UTF-8 as U+FFFD, and its last byte
// dropped where that was a NUL. Each U+FFFD stands for one byte, so the
// code units keep their places: a unit that lost a byte becomes U+FFFD,
// every other one decodes as it was. Bytes that came through whole, as a
// fake clipboard hands them over, decode as they are.
std::string DecodeMisreadUtf16(std::string_view Text, TTextForm Form) {
    constexpr std::string_view Lost = "\xEF\xBF\xBD";
    std::string Bytes;
    Bytes.reserve(Text.size() + 1);
    std::vector<std::size_t> LostAt;
    for (std::size_t I = 0; I < Text.size();) {
        if (Text.compare(I, Lost.size(), Lost) == 0) {
            LostAt.push_back(Bytes.size());
            Bytes += '\0';
            I += Lost.size();
        } else {
            Bytes += Text[I++];
        }
    }
    const bool Big = Form.Encoding == teUtf16BE;
    if (Bytes.size() % 2 != 0 && !Big)
        Bytes += '\0';
    for (const std::size_t At : LostAt) {
        const std::size_t Unit = At / 2 * 2;
        if (Unit + 1 < Bytes.size()) {
            Bytes[Unit] = Big ? '\xFF' : '\xFD';
            Bytes[Unit + 1] = Big ? '\xFD' : '\xFF';
        }
    }
    // Both bytes of the first unit lost: its byte order mark.
    if (LostAt.size() >= 2 && LostAt[0] == 0 && LostAt[1] == 1)
        Form.MarkSize = 2;
    return DecodeText(Bytes, Form);
}

// The pasted text as the converter reads it: in UTF-8, without a byte
// order mark. Decoded is where a UTF-16 text goes.
std::string_view PastedText(const std::string& Pasted, std::string& Decoded) {
    const std::string_view Text = Pasted;
    const TTextForm Form = DetectTextForm(Text.substr(0, DetectBytes));
    if (Form.Encoding == teUtf8)
        return Text.substr(Form.MarkSize);
    Decoded = DecodeMisreadUtf16(Text, Form);
    return Decoded;
}

// What the author must know about the code just copied, in short lines;
// empty where there is nothing to know.
std::string ConversionNote(const TConversionReport& Report) {
    constexpr std::size_t CharactersALine = 6;
    std::vector<std::string> Lines;
    if (Report.LongTable) {
        Lines.push_back("Als longtable geschrieben (" + std::to_string(Report.Rows) +
                        " Zeilen), die über Seiten umbricht.");
        Lines.push_back("Die Präambel braucht \\usepackage{longtable}.");
    }
    const TUntypeset& Unset = Report.Untypeset;
    const std::vector<char32_t>& Listed = Unset.Characters();
    if (!Listed.empty()) {
        Lines.push_back(std::string("pdflatex kann ") + (Unset.HasMore() ? "mehr als " : "") +
                        std::to_string(Listed.size()) + " Zeichen so nicht setzen:");
        std::string Line;
        for (std::size_t I = 0; I < Listed.size(); ++I) {
            Line += NamedCharacter(Listed[I]);
            const bool Last = I + 1 == Listed.size();
            Line += Last ? (Unset.HasMore() ? ", …" : ".") : ",";
            if (Last || (I + 1) % CharactersALine == 0) {
                Lines.push_back(Line);
                Line.clear();
            } else {
                Line += ' ';
            }
        }
        Lines.push_back("LuaLaTeX und XeLaTeX setzen sie.");
    }
    if (Unset.HasInvalid())
        Lines.push_back("Die Zwischenablage enthält Bytes, die kein UTF-8 sind.");
    if (Report.Dropped != 0)
        Lines.push_back(std::to_string(Report.Dropped) +
                        (Report.Dropped == 1 ? " Steuerzeichen ausgelassen, das TeX nicht liest."
                                             : " Steuerzeichen ausgelassen, die TeX nicht liest."));
    std::string Note;
    for (const std::string& L : Lines)
        Note += (Note.empty() ? "" : "\n") + L;
    return Note;
}

constexpr int NoteMilliseconds = 15000;

// Beside the convert button, gone at the next mouse move away from it as a
// tooltip goes, and kept as the button's tooltip until the next conversion:
// seen, but never in the way of the next click.
void ShowNote(TSpeedButton* Button, const std::string& Note) {
    const QString Text = FromBytes(Note);
    Button->setToolTip(Text);
    if (Text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(Button->mapToGlobal(QPoint(0, Button->height())), Text, Button, {},
                           NoteMilliseconds);
}

} // namespace

TForm1::TForm1(TProfileLocation SettingsLocation) : SettingsLocation(std::move(SettingsLocation)) {
    SetCaption(std::string("Quorvel ") + Version);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    move(200, 108); // replaced by the centre of the screen when first shown
    setWindowIcon(QIcon(QPixmap(GearIconXpm)));
    setFont(WindowFont());
    QPalette Background = palette();
    Background.setColor(QPalette::Window, Background.color(QPalette::Button));
    setPalette(Background);
    setAutoFillBackground(true);

    BuildBuffers();
    BuildHowTo();
    BuildConvertButton();
    BuildAlignmentGroups();
    BuildBorderSelector();
    BuildCaptionGroup();
    SetTabOrder();
    BindKeys();
    BindOptions();

    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
}

void TForm1::BuildBuffers() {
    Memo1 = new TMemo(this, 0, 0, 25, 25);
    Memo2 = new TMemo(this, 32, 0, 25, 25);
}

void TForm1::BuildHowTo() {
    GroupBox1 = new TGroupBox(this, 16, 16, 489, 121, "Anleitung");
    Label1 = new TLabel(GroupBox1, 16, 24, "1. Gewünschte Tabellenzellen in Excel markieren");
    Label2 = new TLabel(GroupBox1, 16, 48,
                        "2. Daten mit \"Bearbeiten / Kopieren\" oder STRG+C in die "
                        "Windows-Zwischenablage kopieren");
    Label3 = new TLabel(GroupBox1, 16, 72,
                        "3. In diesem Programm unten auf \"Zwischenablage konvertieren\" klicken");
    Label4 = new TLabel(GroupBox1, 16, 96,
                        "4. In LaTeX den Code mit \"Bearbeiten / Einfügen\" oder STRG+V einfügen");
}

void TForm1::BuildConvertButton() {
    SpeedButton1 = new TSpeedButton(this, 296, 344, 209, 41);
    SpeedButton1->SetCaption("Zwischenablage konvertieren");
    SpeedButton1->setAccessibleName(SpeedButton1->Caption());
    SpeedButton1->SetGlyph(QPixmap(GearGlyphXpm));
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    Label5 = new TLabel(this, 296, 392, std::string("Quorvel ") + Version + " für LaTeX");
}

void TForm1::BuildAlignmentGroups() {
    RadioGroup1 =
        new TRadioGroup(this, 16, 152, 129, 97, "Tabelleninhalt", AlignmentItems, aiCenter);
    RadioGroup2 =
        new TRadioGroup(this, 152, 152, 129, 97, "Tabellenausrichtung", AlignmentItems, aiCenter);
}

void TForm1::BuildBorderSelector() {
    GroupBox2 = new TGroupBox(this, 296, 152, 209, 177, "Rahmen");
    Shape1 = new TShape(GroupBox2, 24, 32, 2, 97);
    Shape2 = new TShape(GroupBox2, 96, 32, 2, 97);
    Shape3 = new TShape(GroupBox2, 152, 32, 2, 97);
    Shape4 = new TShape(GroupBox2, 24, 32, 127, 2);
    Shape5 = new TShape(GroupBox2, 24, 56, 127, 2);
    Shape6 = new TShape(GroupBox2, 26, 80, 127, 2);
    Shape7 = new TShape(GroupBox2, 26, 104, 127, 2);
    Shape8 = new TShape(GroupBox2, 24, 128, 129, 2);
    Label6 = new TLabel(GroupBox2, 40, 40, "Titel 1");
    Label7 = new TLabel(GroupBox2, 104, 40, "Titel 2");
    Label8 = new TLabel(GroupBox2, 40, 64, "Zelle");
    Label9 = new TLabel(GroupBox2, 104, 64, "Zelle");
    Label10 = new TLabel(GroupBox2, 40, 88, "Zelle");
    Label11 = new TLabel(GroupBox2, 104, 88, "Zelle");
    Label12 = new TLabel(GroupBox2, 40, 112, "...");
    Label13 = new TLabel(GroupBox2, 104, 112, "...");

    // Each toggle is alone in its group, so every group number is unique;
    // the horizontal ones run 7 down to 4 from the top, as designed.
    // Its caption is a stroke, so a screen reader needs the name, and the
    // tooltip says the line in words.
    struct TToggle {
        TSpeedButton*& Button;
        const char* Rule; // its name in the option table
        int Left, Top, Group;
        bool Horizontal;
        void (TForm1::*Handler)();
        const char* Name;
        const char* Tip;
    };
    const TToggle Toggles[RuleToggleCount] = {
        {SpeedButton2, "left", 12, 136, 1, false, &TForm1::SpeedButton2Click, "Linie links",
         "Senkrechte Linie am linken Rand der Tabelle"},
        {SpeedButton3, "inner", 84, 136, 2, false, &TForm1::SpeedButton3Click,
         "Linien zwischen den Spalten", "Senkrechte Linien zwischen den Spalten"},
        {SpeedButton4, "right", 139, 136, 3, false, &TForm1::SpeedButton4Click, "Linie rechts",
         "Senkrechte Linie am rechten Rand der Tabelle"},
        {SpeedButton5, "top", 168, 16, 7, true, &TForm1::SpeedButton5Click, "Linie oben",
         "Waagerechte Linie über der ersten Zeile"},
        {SpeedButton6, "header", 168, 40, 6, true, &TForm1::SpeedButton6Click,
         "Linie unter der Kopfzeile", "Waagerechte Linie unter der ersten Zeile, der Kopfzeile"},
        {SpeedButton7, "rows", 168, 78, 5, true, &TForm1::SpeedButton7Click,
         "Linien zwischen den Zeilen", "Waagerechte Linien zwischen den übrigen Zeilen"},
        {SpeedButton8, "bottom", 168, 112, 4, true, &TForm1::SpeedButton8Click, "Linie unten",
         "Waagerechte Linie unter der letzten Zeile"},
    };
    for (std::size_t I = 0; I < RuleToggleCount; ++I) {
        const TToggle& T = Toggles[I];
        T.Button = new TSpeedButton(GroupBox2, T.Left, T.Top, ToggleSize, ToggleSize);
        T.Button->setAccessibleName(FromBytes(T.Name));
        T.Button->setAccessibleDescription(FromBytes(T.Tip));
        T.Button->setToolTip(FromBytes(T.Tip));
        T.Button->GroupIndex = T.Group;
        T.Button->AllowAllUp = true;
        if (T.Horizontal) {
            T.Button->setFont(ToggleFont());
            T.Button->SetCaption("  ");
        } else {
            T.Button->SetCaption("|");
        }
        T.Button->OnClick = [this, Handler = T.Handler] { (this->*Handler)(); };
        TSpeedButton* const Button = T.Button;
        Bind(
            T.Rule, [Button] { return Button->Down(); },
            [Button](int On) { Button->SetDown(On != 0); });
        RuleToggles[I] = Button;
    }
}

void TForm1::BuildCaptionGroup() {
    GroupBox3 = new TGroupBox(this, 16, 264, 265, 137, "Beschriftung");
    CheckBox1 = new TCheckBox(GroupBox3, 16, 24, 121, 17, "Tabelle beschriften");
    Edit1 = new TEdit(GroupBox3, 16, 72, 233, 21);
    Edit1->setEnabled(false);
    RadioButton1 = new TRadioButton(GroupBox3, 16, 104, 57, 17, "unter", true);
    RadioButton1->setEnabled(false);
    RadioButton2 = new TRadioButton(GroupBox3, 72, 104, 105, 17, "über der Tabelle", false);
    RadioButton2->setEnabled(false);
    Label14 = new TLabel(GroupBox3, 16, 56, "Text:");
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
}

// In reading order: the two alignment groups, the rule toggles from the
// top line down and then the vertical ones from the left, the caption
// controls, and last the convert button.
void TForm1::SetTabOrder() {
    QWidget* const Order[] = {RadioGroup1->Button(0),
                              RadioGroup1->Button(1),
                              RadioGroup1->Button(2),
                              RadioGroup2->Button(0),
                              RadioGroup2->Button(1),
                              RadioGroup2->Button(2),
                              SpeedButton5,
                              SpeedButton6,
                              SpeedButton7,
                              SpeedButton8,
                              SpeedButton2,
                              SpeedButton3,
                              SpeedButton4,
                              CheckBox1,
                              Edit1,
                              RadioButton1,
                              RadioButton2,
                              SpeedButton1};
    for (TSpeedButton* Toggle : RuleToggles)
        Toggle->SetTabStop(true);
    SpeedButton1->SetTabStop(true);
    for (std::size_t I = 1; I < std::size(Order); ++I)
        setTabOrder(Order[I - 1], Order[I]);
}

// From anywhere in the window; the closing keys take the close box's path,
// so the options are saved.
void TForm1::BindKeys() {
    const auto Key = [this](QKeySequence Sequence, std::function<void()> Action) {
        auto* Shortcut = new QShortcut(Sequence, this);
        QObject::connect(Shortcut, &QShortcut::activated, this, std::move(Action));
    };
    for (const int Enter : {Qt::Key_Return, Qt::Key_Enter})
        Key(QKeySequence(Qt::CTRL | Enter), [this] { SpeedButton1->Click(); });
    for (const QKeySequence& Close :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W),
          QKeySequence(Qt::CTRL | Qt::Key_Q)})
        Key(Close, [this] { close(); });
}

void TForm1::Bind(const char* Flag, std::function<int()> Read, std::function<void(int)> Show,
                  std::function<std::string()> ReadText) {
    Bindings.push_back(
        {&Settings::Option(Flag), std::move(Read), std::move(Show), std::move(ReadText)});
}

// The options that are not rules; the toggles bind theirs where they are built.
void TForm1::BindOptions() {
    Bind(
        "content", [this] { return RadioGroup1->ItemIndex(); },
        [this](int Index) { RadioGroup1->SetItemIndex(Index); });
    Bind(
        "placement", [this] { return RadioGroup2->ItemIndex(); },
        [this](int Index) { RadioGroup2->SetItemIndex(Index); });
    // Hand-edited in the settings file only, so no control shows it.
    Bind(
        "escape", [this] { return static_cast<int>(Escape); },
        [this](int Mode) { Escape = static_cast<TEscapeMode>(Mode); });
    Bind(
        "caption", [this] { return CheckBox1->isChecked(); }, [](int) {},
        [this] { return Edit1->Text(); });
    Bind(
        "caption-above", [this] { return RadioButton2->isChecked() ? cpAbove : cpBelow; },
        [](int) {});
}

TTableOptions TForm1::GatherOptions() const {
    TTableOptions Options;
    for (const TBinding& B : Bindings) {
        const Settings::TOption& O = *B.Option;
        if (O.Kind == Settings::okText) {
            Options.*O.Text = B.ReadText();
            Options.*O.Enables = B.Read() != 0;
        } else {
            O.Set(Options, B.Read());
        }
    }
    return Options;
}

void TForm1::SpeedButton1Click() {
    Memo1->Clear();
    Memo1->PasteFromClipboard();
    // Still the code of the last click, as after a double click: converting
    // it again would put a table of the code in its place.
    if (!Memo2->Text().empty() && Memo1->Html().empty() && Memo1->Text() == Memo2->Text()) {
        ShowNote(SpeedButton1, "Die Zwischenablage enthält schon den LaTeX-Code; sie bleibt "
                               "unverändert.");
        return;
    }
    Memo2->Clear();

    const TTableOptions Options = GatherOptions();

    // Each line goes to the output buffer as soon as it is made. The HTML
    // flavour, where it holds one table, shows merges, formatting and line
    // breaks that the text cannot.
    const TLineSink ToMemo2 = [this](std::string_view Line) { Memo2->Add(Line); };
    TGrid Grid;
    std::string Why;
    TConversionReport Report;
    try {
        if (!Memo1->Html().empty() && ReadHtmlTable(Memo1->Html(), Grid, Why)) {
            Report = ConvertGrid(Grid, Options, ToMemo2);
        } else {
            std::string Decoded;
            Report = ConvertTable(PastedText(Memo1->Text(), Decoded), Options, ToMemo2);
        }
    } catch (const std::bad_alloc&) {
        Memo2->Clear();
        ShowNote(SpeedButton1, "Zu wenig Speicher für diese Tabelle; die Zwischenablage ist "
                               "unverändert.");
        return;
    }
    if (Report.RowTooLong) {
        Memo2->Clear();
        ShowNote(SpeedButton1, "Eine Zeile ist länger als " + std::to_string(MaxRowBytes >> 20) +
                                   " MiB; die Zwischenablage ist unverändert.");
        return;
    }
    // An empty tabular in place of a picture, or of nothing, would lose
    // what the clipboard held and give nothing worth pasting.
    if (Report.Rows == 0) {
        const bool NoText = Memo1->Text().empty() && Memo1->Html().empty();
        Memo2->Clear();
        ShowNote(SpeedButton1, NoText ? "Die Zwischenablage enthält keinen Text (etwa ein Bild "
                                        "oder nichts); sie bleibt unverändert."
                                      : "Die Zwischenablage enthält keine Tabelle; sie bleibt "
                                        "unverändert.");
        return;
    }

    Memo2->SelectAll();
    Memo2->CopyToClipboard();
    // Only now, so that the note cannot keep the code from the clipboard.
    ShowNote(SpeedButton1, ConversionNote(Report));
}

void TForm1::SpeedButton2Click() {
    SetPreview(SpeedButton2, Shape1);
}
void TForm1::SpeedButton3Click() {
    SetPreview(SpeedButton3, Shape2);
}
void TForm1::SpeedButton4Click() {
    SetPreview(SpeedButton4, Shape3);
}
void TForm1::SpeedButton5Click() {
    SetPreview(SpeedButton5, Shape4);
}
void TForm1::SpeedButton6Click() {
    SetPreview(SpeedButton6, Shape5);
}

// One toggle for all inner row rules, so it drives both inner lines.
void TForm1::SpeedButton7Click() {
    SetPreview(SpeedButton7, Shape6);
    SetPreview(SpeedButton7, Shape7);
}

void TForm1::SpeedButton8Click() {
    SetPreview(SpeedButton8, Shape8);
}

void TForm1::FormShow() {
    IniFile = std::make_unique<TIniFile>(SettingsLocation);
    TTableOptions Stored;
    ReadStoredOptions(*IniFile, Stored);
    for (const TBinding& B : Bindings)
        if (B.Option->Stored.Form != Settings::ffNone)
            B.Show(B.Option->Get(Stored));
    // Setting a toggle runs no handler; these runs bring the preview lines
    // up to date with the loaded states.
    for (TSpeedButton* Toggle : RuleToggles)
        Toggle->Click();
    // The keyboard starts at the top of the reading order, the selected
    // item, not at whatever was built first.
    if (RadioGroup1->ItemIndex() >= 0)
        RadioGroup1->Button(RadioGroup1->ItemIndex())->setFocus(Qt::OtherFocusReason);
    // Only now, so that the window shows the defaults that hold instead.
    if (IniFile->Problem() != ppNone)
        throw Exception(CannotReadMessage(IniFile->FileName(), IniFile->Problem()));
}

void TForm1::FormClose() {
    // Closed before it was ever shown: nothing was loaded, and saving the
    // designed states would overwrite the user's stored options.
    if (!IniFile)
        return;
    WriteStoredOptions(*IniFile, GatherOptions());
}

void TForm1::CheckBox1Click() {
    const bool Checked = CheckBox1->isChecked();
    Edit1->setEnabled(Checked);
    RadioButton1->setEnabled(Checked);
    RadioButton2->setEnabled(Checked);
}
