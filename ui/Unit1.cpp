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
#include "platform/Translate.h"
#include "settings/StoredOptions.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

// The designed area keeps its size; the second part stands to its right, so
// that the code view is as tall as the window and its lines as long as the
// area's width allows, and the designed area's controls keep their places.
constexpr int DesignWidth = 522;
constexpr int SideWidth = 400;
constexpr int SideLeft = DesignWidth;
constexpr int SideGroupWidth = SideWidth - 16;
// Five rows of options.
constexpr int MoreOptionsHeight = 147;
constexpr int ClientWidth = DesignWidth + SideWidth;
constexpr int ClientHeight = 415;
constexpr int WindowFontPixels = 11;
constexpr int ToggleFontPixels = 11;
constexpr int ToggleSize = 25;
constexpr int HorizontalLine = 2; // a preview line's thickness
constexpr const char* Version = QUORVEL_VERSION;

// The code view shows the first part of a longer code: more would keep the
// window from answering while it lays the text out.
constexpr std::size_t ViewBytes = std::size_t{256} << 10;
// A smaller clipboard converts at once on the window's thread: in a few
// milliseconds, less than the busy cursor would flicker.
constexpr std::size_t AtOnceBytes = std::size_t{256} << 10;

std::string Count(std::size_t N, const std::string& One, const std::string& Many) {
    return FormatText(N == 1 ? One : Many, {std::to_string(N)});
}

std::string Megabytes(std::size_t Bytes) {
    const std::size_t Tenths = (Bytes * 10 + (1 << 19)) >> 20;
    return FormatText(Tr("%1,%2 MB"), {std::to_string(Tenths / 10), std::to_string(Tenths % 10)});
}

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

// The packages that the code's first line names, as "booktabs, longtable".
std::string PackagesOf(std::string_view Code) {
    const std::string_view Line = Code.substr(0, Code.find('\n'));
    if (Line.rfind("% \\usepackage", 0) != 0)
        return {};
    std::string Names;
    for (std::size_t At = Line.find('{'); At != std::string_view::npos;
         At = Line.find('{', At + 1)) {
        const std::size_t Close = Line.find('}', At);
        if (Close == std::string_view::npos)
            break;
        Names += (Names.empty() ? "" : ", ") + std::string(Line.substr(At + 1, Close - At - 1));
        At = Close;
    }
    return Names;
}

// What was read and written, and what the author must know about it: one
// sentence a fact.
std::string ConversionStatus(const TConversionReport& Report, bool FromHtml,
                             const TTableOptions& Options, std::string_view Code) {
    std::vector<std::string> Lines;
    const std::string Rows = Count(Report.Rows, Tr("1 Zeile"), Tr("%1 Zeilen"));
    const std::string Columns = Count(Report.Columns, Tr("1 Spalte"), Tr("%1 Spalten"));
    if (!FromHtml)
        Lines.push_back(FormatText(Tr("Text: %1, %2."), {Rows, Columns}));
    else if (Report.MergedCells == 0)
        Lines.push_back(FormatText(Tr("HTML-Tabelle: %1, %2."), {Rows, Columns}));
    else
        Lines.push_back(FormatText(
            Tr("HTML-Tabelle: %1, %2, %3."),
            {Rows, Columns,
             Count(Report.MergedCells, Tr("1 verbundene Zelle"), Tr("%1 verbundene Zellen"))}));
    if (Report.LongTable)
        Lines.push_back(Options.LongTable == ltAuto
                            ? Tr("Länger als eine Seite: als longtable geschrieben.")
                            : Tr("Als longtable geschrieben."));
    const TFitting& Fit = Report.Fit;
    if (Fit.Boxed && Fit.Wide)
        Lines.push_back(Tr("Breiter als die Zeile: auf die Zeile verkleinert."));
    else if (Fit.Font && !Fit.StillWide)
        Lines.push_back(Tr("Breiter als die Zeile: in kleinerer Schrift geschrieben."));
    else if (Fit.Font)
        Lines.push_back(Tr("Breiter als die Seite, auch in der kleinsten Schrift."));
    else if (Fit.StillWide)
        Lines.push_back(Tr("Zu breit zum Verkleinern: breiter als die Seite."));
    else if (Fit.Wide)
        Lines.push_back(Tr("Breiter als die Zeile eines article; nicht verkleinert."));
    const std::string Packages = PackagesOf(Code);
    if (!Packages.empty())
        Lines.push_back(FormatText(Tr("Die Präambel braucht: %1."), {Packages}));
    const TUntypeset& Unset = Report.Untypeset;
    const std::vector<char32_t>& Listed = Unset.Characters();
    if (!Listed.empty()) {
        std::string Named;
        for (std::size_t I = 0; I < Listed.size(); ++I)
            Named += (I == 0 ? "" : ", ") + NamedCharacter(Listed[I]);
        if (Unset.HasMore())
            Named += ", …";
        Lines.push_back(FormatText(
            Unset.HasMore() ? Tr("pdflatex kann mehr als %1 Zeichen so nicht setzen: %2; "
                                 "LuaLaTeX und XeLaTeX setzen sie.")
                            : Tr("pdflatex kann %1 Zeichen so nicht setzen: %2; LuaLaTeX "
                                 "und XeLaTeX setzen sie."),
            {std::to_string(Listed.size()), Named}));
    }
    if (Unset.HasInvalid())
        Lines.push_back(Tr("Die Zwischenablage enthält Bytes, die kein UTF-8 sind."));
    if (Report.Dropped != 0)
        Lines.push_back(Count(Report.Dropped,
                              Tr("1 Steuerzeichen ausgelassen, das TeX nicht liest."),
                              Tr("%1 Steuerzeichen ausgelassen, die TeX nicht liest.")));
    if (Code.size() > ViewBytes)
        Lines.push_back(
            FormatText(Tr("Die Ansicht zeigt den Anfang; die Zwischenablage hat alle %1."),
                       {Megabytes(Code.size())}));
    std::string Status;
    for (const std::string& L : Lines)
        Status += (Status.empty() ? "" : " ") + L;
    return Status;
}

// The first part of a long code, cut after a line.
std::string_view ViewedPart(std::string_view Code) {
    if (Code.size() <= ViewBytes)
        return Code;
    const std::size_t Break = Code.rfind('\n', ViewBytes);
    return Code.substr(0, Break == std::string_view::npos ? ViewBytes : Break + 1);
}

} // namespace

// One conversion, from what the click pasted to the code and what is known
// about it. The worker reads the inputs, which nobody changes while it
// works, and writes the results, which the window reads once it has ended.
struct TForm1::TJob {
    TTableOptions Options;
    const std::string* Text = nullptr; // Memo1's
    const std::string* Html = nullptr;
    TCancelFlag Cancel;

    enum TOutcome { joDone, joCancelled, joNoMemory, joFailed } Outcome = joDone;
    std::string Failure; // joFailed: the message
    std::string Code;
    TConversionReport Report;
    bool FromHtml = false;

    // On any thread; touches nothing of the window.
    void Run() {
        const TLineSink ToCode = [this](std::string_view Line) {
            Code.append(Line);
            Code.append(TMemo::LineBreak);
        };
        try {
            // The HTML flavour, where it holds one table, shows merges,
            // formatting and line breaks that the text cannot.
            TGrid Grid;
            std::string Why;
            if (!Html->empty() && ReadHtmlTable(*Html, Grid, Why, &Cancel)) {
                FromHtml = true;
                Report = ConvertGrid(Grid, Options, ToCode, &Cancel);
            } else {
                std::string Decoded;
                Report = ConvertTable(PastedText(*Text, Decoded), Options, ToCode, &Cancel);
            }
        } catch (const TCancelled&) {
            Outcome = joCancelled;
        } catch (const std::bad_alloc&) {
            Outcome = joNoMemory;
        } catch (const std::exception& E) {
            // Reported on the window's thread, as a handler's failure is.
            Outcome = joFailed;
            Failure = E.what();
        }
        if (Outcome != joDone)
            std::string().swap(Code);
    }
};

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
    BuildMoreOptions();
    BuildCodeAndStatus();
    SetTabOrder();
    BindKeys();
    BindOptions();

    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
}

// Nothing is left to show the outcome to.
TForm1::~TForm1() {
    if (!Worker)
        return;
    Job->Cancel.Cancel();
    Worker->wait();
    delete Worker;
}

void TForm1::BuildBuffers() {
    Memo1 = new TMemo(this, 0, 0, 25, 25);
    Memo2 = new TMemo(this, 32, 0, 25, 25);
}

void TForm1::BuildHowTo() {
    GroupBox1 = new TGroupBox(this, 16, 16, 489, 121, Tr("Anleitung"));
    Label1 = new TLabel(GroupBox1, 16, 24, Tr("1. Gewünschte Tabellenzellen in Excel markieren"));
    Label2 = new TLabel(GroupBox1, 16, 48,
                        Tr("2. Daten mit \"Bearbeiten / Kopieren\" oder STRG+C in die "
                           "Windows-Zwischenablage kopieren"));
    Label3 =
        new TLabel(GroupBox1, 16, 72,
                   Tr("3. In diesem Programm unten auf \"Zwischenablage konvertieren\" klicken"));
    Label4 =
        new TLabel(GroupBox1, 16, 96,
                   Tr("4. In LaTeX den Code mit \"Bearbeiten / Einfügen\" oder STRG+V einfügen"));
}

void TForm1::BuildConvertButton() {
    SpeedButton1 = new TSpeedButton(this, 296, 344, 209, 41);
    SpeedButton1->SetCaption(Tr("Zwischenablage konvertieren"));
    SpeedButton1->setAccessibleName(SpeedButton1->Caption());
    SpeedButton1->SetGlyph(QPixmap(GearGlyphXpm));
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    Label5 = new TLabel(this, 296, 392, FormatText(Tr("Quorvel %1 für LaTeX"), {Version}));
}

void TForm1::BuildAlignmentGroups() {
    const std::vector<std::string> Items = {Tr("Linksbündig"), Tr("Zentriert"), Tr("Rechtsbündig")};
    RadioGroup1 = new TRadioGroup(this, 16, 152, 129, 97, Tr("Tabelleninhalt"), Items, aiCenter);
    RadioGroup2 =
        new TRadioGroup(this, 152, 152, 129, 97, Tr("Tabellenausrichtung"), Items, aiCenter);
}

void TForm1::BuildBorderSelector() {
    GroupBox2 = new TGroupBox(this, 296, 152, 209, 177, Tr("Rahmen"));
    Shape1 = new TShape(GroupBox2, 24, 32, 2, 97);
    Shape2 = new TShape(GroupBox2, 96, 32, 2, 97);
    Shape3 = new TShape(GroupBox2, 152, 32, 2, 97);
    Shape4 = new TShape(GroupBox2, 24, 32, 127, 2);
    Shape5 = new TShape(GroupBox2, 24, 56, 127, 2);
    Shape6 = new TShape(GroupBox2, 26, 80, 127, 2);
    Shape7 = new TShape(GroupBox2, 26, 104, 127, 2);
    Shape8 = new TShape(GroupBox2, 24, 128, 129, 2);
    Label6 = new TLabel(GroupBox2, 40, 40, Tr("Titel 1"));
    Label7 = new TLabel(GroupBox2, 104, 40, Tr("Titel 2"));
    Label8 = new TLabel(GroupBox2, 40, 64, Tr("Zelle"));
    Label9 = new TLabel(GroupBox2, 104, 64, Tr("Zelle"));
    Label10 = new TLabel(GroupBox2, 40, 88, Tr("Zelle"));
    Label11 = new TLabel(GroupBox2, 104, 88, Tr("Zelle"));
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
        std::string Name;
        std::string Tip;
    };
    const TToggle Toggles[RuleToggleCount] = {
        {SpeedButton2, "left", 12, 136, 1, false, &TForm1::SpeedButton2Click, Tr("Linie links"),
         Tr("Senkrechte Linie am linken Rand der Tabelle")},
        {SpeedButton3, "inner", 84, 136, 2, false, &TForm1::SpeedButton3Click,
         Tr("Linien zwischen den Spalten"), Tr("Senkrechte Linien zwischen den Spalten")},
        {SpeedButton4, "right", 139, 136, 3, false, &TForm1::SpeedButton4Click, Tr("Linie rechts"),
         Tr("Senkrechte Linie am rechten Rand der Tabelle")},
        {SpeedButton5, "top", 168, 16, 7, true, &TForm1::SpeedButton5Click, Tr("Linie oben"),
         Tr("Waagerechte Linie über der ersten Zeile")},
        {SpeedButton6, "header", 168, 40, 6, true, &TForm1::SpeedButton6Click,
         Tr("Linie unter der Kopfzeile"),
         Tr("Waagerechte Linie unter der ersten Zeile, der Kopfzeile")},
        {SpeedButton7, "rows", 168, 78, 5, true, &TForm1::SpeedButton7Click,
         Tr("Linien zwischen den Zeilen"), Tr("Waagerechte Linien zwischen den übrigen Zeilen")},
        {SpeedButton8, "bottom", 168, 112, 4, true, &TForm1::SpeedButton8Click, Tr("Linie unten"),
         Tr("Waagerechte Linie unter der letzten Zeile")},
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
    GroupBox3 = new TGroupBox(this, 16, 264, 265, 137, Tr("Beschriftung"));
    CheckBox1 = new TCheckBox(GroupBox3, 16, 24, 121, 17, Tr("Tabelle beschriften"));
    Edit1 = new TEdit(GroupBox3, 16, 72, 233, 21);
    Edit1->setEnabled(false);
    RadioButton1 = new TRadioButton(GroupBox3, 16, 104, 57, 17, Tr("unter"), true);
    RadioButton1->setEnabled(false);
    RadioButton2 = new TRadioButton(GroupBox3, 72, 104, 105, 17, Tr("über der Tabelle"), false);
    RadioButton2->setEnabled(false);
    Label14 = new TLabel(GroupBox3, 16, 56, Tr("Text:"));
    Label14->setBuddy(Edit1);
    Edit1->setAccessibleName(FromBytes(Tr("Beschriftung")));
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
}

namespace {

// A label before its control, which takes the label's text as its name.
TLabel* LabelFor(QWidget* Parent, int Left, int Top, const std::string& Caption, QWidget* Control,
                 const std::string& Tip) {
    auto* Label = new TLabel(Parent, Left, Top, Caption);
    Label->setBuddy(Control);
    QString Name = FromBytes(Caption);
    if (Name.endsWith(QLatin1Char(':')))
        Name.chop(1);
    Control->setAccessibleName(Name);
    Control->setToolTip(FromBytes(Tip));
    Control->setAccessibleDescription(FromBytes(Tip));
    return Label;
}

void Describe(QWidget* Control, const std::string& Tip) {
    Control->setToolTip(FromBytes(Tip));
    Control->setAccessibleDescription(FromBytes(Tip));
}

} // namespace

// Two columns of five rows, each control below the option it shows in the
// filter's --help.
void TForm1::BuildMoreOptions() {
    GroupBox4 = new TGroupBox(this, SideLeft, 16, SideGroupWidth, MoreOptionsHeight,
                              Tr("Weitere Optionen"));
    constexpr int LeftLabel = 16, LeftField = 96, FieldWidth = 88;
    constexpr int RightLabel = 200, RightField = 272, RightWidth = 97;
    ComboBox1 =
        new TComboBox(GroupBox4, LeftField, 18, FieldWidth, 21, {Tr("klassisch"), Tr("booktabs")});
    Label15 = LabelFor(GroupBox4, LeftLabel, 22, Tr("Stil:"), ComboBox1,
                       Tr("klassisch: \\hline und senkrechte Linien; booktabs: \\toprule, "
                          "\\midrule, \\bottomrule, keine senkrechten Linien"));
    ComboBox2 = new TComboBox(GroupBox4, RightField, 18, RightWidth, 21,
                              {Tr("LaTeX lassen"), Tr("nur Text"), Tr("nur %")});
    Label16 = LabelFor(GroupBox4, RightLabel, 22, Tr("Maskierung:"), ComboBox2,
                       Tr("LaTeX lassen: Befehle der Zellen bleiben, nur was nie übersetzt "
                          "wird, wird maskiert; nur Text: jedes Zeichen wie getippt; nur %: "
                          "wie frühere Versionen"));
    ComboBox3 = new TComboBox(GroupBox4, LeftField, 44, FieldWidth, 21,
                              {Tr("automatisch"), Tr("immer"), Tr("nie")});
    Label17 = LabelFor(GroupBox4, LeftLabel, 48, Tr("Lange Tabelle:"), ComboBox3,
                       Tr("Als longtable, die über Seiten umbricht; automatisch: wenn die "
                          "Tabelle länger als eine Seite ist"));
    ComboBox4 = new TComboBox(GroupBox4, RightField, 44, RightWidth, 21,
                              {Tr("automatisch"), Tr("immer"), Tr("nie")});
    Label19 = LabelFor(GroupBox4, RightLabel, 48, Tr("Verkleinern:"), ComboBox4,
                       Tr("Eine Tabelle, die breiter als die Zeile ist, auf die Zeile "
                          "verkleinern (adjustbox), eine longtable in kleinerer Schrift; "
                          "automatisch: wenn sie breiter als die Zeile eines article aussieht"));
    Edit2 = new TEdit(GroupBox4, LeftField, 70, FieldWidth, 21);
    Label18 = LabelFor(GroupBox4, LeftLabel, 74, Tr("Label:"), Edit2,
                       Tr("\\label{...} nach der Beschriftung; Buchstaben, Ziffern und :-_."));
    Edit2->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9:._-]*")), Edit2));
    CheckBox2 = new TCheckBox(GroupBox4, LeftLabel, 100, 176, 17, Tr("Spalten wie im Blatt"));
    Describe(CheckBox2, Tr("Jede Spalte so ausgerichtet, wie das Blatt sie zeigt: Zahlen rechts, "
                           "Text links"));
    CheckBox3 = new TCheckBox(GroupBox4, RightLabel, 100, 170, 17, Tr("Zeilenverbund (multirow)"));
    Describe(CheckBox3, Tr("Über Zeilen verbundene Zellen als \\multirow, über ihnen zentriert"));
    CheckBox4 = new TCheckBox(GroupBox4, LeftLabel, 122, 176, 17, Tr("Farben übernehmen"));
    Describe(CheckBox4, Tr("Hintergrund- und Schriftfarben der Zellen aus dem HTML (xcolor)"));
    CheckBox5 = new TCheckBox(GroupBox4, RightLabel, 122, 170, 17, Tr("Unicode lassen"));
    Describe(CheckBox5, Tr("Zeichen, die pdflatex nicht setzen kann, unverändert lassen, für "
                           "LuaLaTeX und XeLaTeX"));
    ComboBox1->OnChange = [this] { ComboBox1Change(); };
    CheckBox2->OnClick = [this] { CheckBox2Click(); };
}

void TForm1::BuildCodeAndStatus() {
    // From below the options to above the status line.
    constexpr int Top = 16 + MoreOptionsHeight + 15, Height = 329 - Top;
    GroupBox5 = new TGroupBox(this, SideLeft, Top, SideGroupWidth, Height, Tr("LaTeX-Code"));
    Memo3 = new TCodeView(GroupBox5, 8, 18, SideGroupWidth - 16, Height - 26);
    Memo3->setAccessibleName(FromBytes(Tr("LaTeX-Code der letzten Konvertierung")));
    // From below the code group to the bottom of the caption group: room for
    // four lines.
    StatusLine1 = new TStatusLine(this, SideLeft, 337, SideGroupWidth, 64);
    StatusLine1->setAccessibleName(FromBytes(Tr("Meldung")));
    ShowStatus(Tr("Zellen kopieren, dann \"Zwischenablage konvertieren\" klicken."));
}

// In reading order: the two alignment groups, the rule toggles from the
// top line down and then the vertical ones from the left, the caption
// controls, the convert button, then the second part from its top.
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
                              SpeedButton1,
                              ComboBox1,
                              ComboBox2,
                              ComboBox3,
                              ComboBox4,
                              Edit2,
                              CheckBox2,
                              CheckBox3,
                              CheckBox4,
                              CheckBox5,
                              Memo3,
                              StatusLine1};
    for (TSpeedButton* Toggle : RuleToggles)
        Toggle->SetTabStop(true);
    SpeedButton1->SetTabStop(true);
    for (std::size_t I = 1; I < std::size(Order); ++I)
        setTabOrder(Order[I - 1], Order[I]);
}

// From anywhere in the window; the closing keys take the close box's path,
// so the options are saved. While a conversion works, Escape calls it off
// instead.
void TForm1::BindKeys() {
    const auto Key = [this](QKeySequence Sequence, std::function<void()> Action) {
        auto* Shortcut = new QShortcut(Sequence, this);
        QObject::connect(Shortcut, &QShortcut::activated, this, std::move(Action));
    };
    for (const int Enter : {Qt::Key_Return, Qt::Key_Enter})
        Key(QKeySequence(Qt::CTRL | Enter), [this] { SpeedButton1->Click(); });
    Key(QKeySequence(Qt::Key_Escape), [this] {
        if (Converting())
            CancelConversion();
        else
            close();
    });
    for (const QKeySequence& Close :
         {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)})
        Key(Close, [this] { close(); });
}

// Enter that no control took, as on a radio button or in a caption being
// typed: the window's one action.
void TForm1::keyPressEvent(QKeyEvent* Event) {
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        SpeedButton1->Click();
        return;
    }
    TForm::keyPressEvent(Event);
}

void TForm1::Bind(const char* Flag, std::function<int()> Read, std::function<void(int)> Show,
                  std::function<std::string()> ReadText,
                  std::function<void(const std::string&)> ShowText) {
    Bindings.push_back({&Settings::Option(Flag), std::move(Read), std::move(Show),
                        std::move(ReadText), std::move(ShowText)});
}

// The options that are not rules; the toggles bind theirs where they are built.
void TForm1::BindOptions() {
    // The sheet's own alignment is an item of the content option that the
    // radio group has no room for; while it holds, the group steps aside.
    Bind(
        "content", [this] { return CheckBox2->isChecked() ? aiSheet : RadioGroup1->ItemIndex(); },
        [this](int Index) {
            CheckBox2->setChecked(Index == aiSheet);
            if (Index != aiSheet)
                RadioGroup1->SetItemIndex(Index);
        });
    Bind(
        "placement", [this] { return RadioGroup2->ItemIndex(); },
        [this](int Index) { RadioGroup2->SetItemIndex(Index); });
    const auto BindCombo = [this](const char* Flag, TComboBox* Box) {
        Bind(
            Flag, [Box] { return Box->ItemIndex(); },
            [Box](int Index) { Box->SetItemIndex(Index); });
    };
    const auto BindCheck = [this](const char* Flag, TCheckBox* Box) {
        const int On =
            Settings::Option(Flag).Kind == Settings::okSwitch ? Settings::Option(Flag).On : 1;
        Bind(
            Flag, [Box, On] { return Box->isChecked() ? On : 0; },
            [Box](int Value) { Box->setChecked(Value != 0); });
    };
    // The items stand in the order of the option's values.
    BindCombo("escape", ComboBox2);
    BindCombo("long", ComboBox3);
    BindCombo("fit", ComboBox4);
    Bind(
        "unicode", [this] { return CheckBox5->isChecked() ? umKeep : umConvert; },
        [this](int Mode) { CheckBox5->setChecked(Mode == umKeep); });
    BindCombo("style", ComboBox1);
    BindCheck("multirow", CheckBox3);
    BindCheck("colors", CheckBox4);
    Bind(
        "caption", [this] { return CheckBox1->isChecked(); }, [](int) {},
        [this] { return Edit1->Text(); });
    Bind(
        "caption-above", [this] { return RadioButton2->isChecked() ? cpAbove : cpBelow; },
        [](int) {});
    Bind(
        "label", [] { return 0; }, [](int) {}, [this] { return Edit2->Text(); },
        [this](const std::string& Text) { Edit2->setText(FromBytes(Text)); });
}

TTableOptions TForm1::GatherOptions() const {
    TTableOptions Options;
    for (const TBinding& B : Bindings) {
        const Settings::TOption& O = *B.Option;
        if (O.Kind == Settings::okText) {
            Options.*O.Text = B.ReadText();
            if (O.Enables)
                Options.*O.Enables = B.Read() != 0;
        } else {
            O.Set(Options, B.Read());
        }
    }
    // A label the validator let through may still be one it cannot finish.
    if (!IsValidLabel(Options.Label))
        Options.Label.clear();
    return Options;
}

void TForm1::ShowStatus(const std::string& Status) {
    StatusLine1->SetCaption(Status);
    StatusLine1->setToolTip(FromBytes(Status));
    // A label offers a screen reader its name and description, not its
    // text; the description is the text, read out as it changes.
    StatusLine1->setAccessibleDescription(FromBytes(Status));
    QAccessibleEvent Changed(StatusLine1, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&Changed);
}

void TForm1::SpeedButton1Click() {
    if (Converting())
        return; // its end will say what it did
    Memo1->Clear();
    Memo1->PasteFromClipboard();
    // Still the code of the last click, as after a double click: converting
    // it again would put a table of the code in its place.
    if (!Memo2->Text().empty() && Memo1->Html().empty() && Memo1->Text() == Memo2->Text()) {
        ShowStatus(Tr("Die Zwischenablage enthält schon den LaTeX-Code; sie bleibt "
                      "unverändert."));
        return;
    }
    auto Work = std::make_unique<TJob>();
    // Its memory, as large as the last code, saves growing the new one anew.
    Work->Code = Memo2->TakeText();
    Work->Code.clear();
    Work->Options = GatherOptions();
    Work->Text = &Memo1->Text();
    Work->Html = &Memo1->Html();
    if (Memo1->Text().size() + Memo1->Html().size() < AtOnceBytes) {
        Work->Run();
        FinishConversion(*Work);
        return;
    }
    StartConversion(std::move(Work));
}

void TForm1::StartConversion(std::unique_ptr<TJob> Work) {
    Job = std::move(Work);
    setCursor(Qt::BusyCursor);
    ShowStatus(FormatText(Tr("Konvertiere %1 … (Esc bricht ab)"),
                          {Megabytes(Memo1->Text().size() + Memo1->Html().size())}));
    Worker = QThread::create([J = Job.get()] { J->Run(); });
    // Queued to this thread; one that arrives after CancelConversion ended
    // the work, or for an earlier worker, is stale.
    QObject::connect(Worker, &QThread::finished, this, [this, Run = ++Runs] {
        if (Run == Runs)
            ConversionEnded();
    });
    Worker->start();
}

// On the window's thread, once the worker is done.
void TForm1::ConversionEnded() {
    Worker->wait();
    ++Runs;
    delete Worker;
    Worker = nullptr;
    unsetCursor();
    const std::unique_ptr<TJob> Done = std::move(Job);
    // Called off, even where the worker had just finished: the user said
    // so before seeing the code.
    if (Done->Cancel.Cancelled())
        Done->Outcome = TJob::joCancelled;
    Application->Dispatch([this, &Done] { FinishConversion(*Done); });
}

void TForm1::CancelConversion() {
    if (!Worker)
        return;
    Job->Cancel.Cancel();
    ConversionEnded();
}

void TForm1::FinishConversion(TJob& Work) {
    const TConversionReport& Report = Work.Report;
    std::string Why;
    if (Work.Outcome == TJob::joCancelled)
        Why = Tr("Abgebrochen; die Zwischenablage bleibt unverändert.");
    else if (Work.Outcome == TJob::joFailed)
        throw Exception(Work.Failure);
    else if (Work.Outcome == TJob::joNoMemory)
        Why = Tr("Zu wenig Speicher für diese Tabelle; die Zwischenablage ist unverändert.");
    else if (Report.RowTooLong)
        Why =
            FormatText(Tr("Eine Zeile ist länger als %1 MiB; die Zwischenablage ist unverändert."),
                       {std::to_string(MaxRowBytes >> 20)});
    // An empty tabular in place of a picture, or of nothing, would lose
    // what the clipboard held and give nothing worth pasting.
    else if (Report.Rows == 0)
        Why = Memo1->Text().empty() && Memo1->Html().empty()
                  ? Tr("Die Zwischenablage enthält keinen Text (etwa ein Bild oder nichts); sie "
                       "bleibt unverändert.")
                  : Tr("Die Zwischenablage enthält keine Tabelle; sie bleibt unverändert.");
    if (!Why.empty()) {
        Memo2->Clear();
        ShowStatus(Why);
        return;
    }
    Memo2->SetText(std::move(Work.Code));
    Memo2->SelectAll();
    Memo2->CopyToClipboard();
    // Only now, so that what the window shows cannot keep the code from the
    // clipboard.
    Memo3->SetText(std::string(ViewedPart(Memo2->Text())));
    ShowStatus(ConversionStatus(Report, Work.FromHtml, Work.Options, Memo2->Text()));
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
    for (const TBinding& B : Bindings) {
        const Settings::TOption& O = *B.Option;
        if (O.Stored.Form == Settings::ffNone)
            continue;
        if (O.Kind == Settings::okText)
            B.ShowText(Stored.*O.Text);
        else
            B.Show(O.Get(Stored));
    }
    // Setting a toggle runs no handler; these runs bring the preview lines
    // up to date with the loaded states.
    for (TSpeedButton* Toggle : RuleToggles)
        Toggle->Click();
    ComboBox1Change();
    CheckBox2Click();
    // The keyboard starts at the top of the reading order, the selected
    // item, not at whatever was built first.
    if (RadioGroup1->ItemIndex() >= 0 && RadioGroup1->isEnabled())
        RadioGroup1->Button(RadioGroup1->ItemIndex())->setFocus(Qt::OtherFocusReason);
    // Only now, so that the window shows the defaults that hold instead.
    if (IniFile->Problem() != ppNone)
        throw Exception(CannotReadMessage(IniFile->FileName(), IniFile->Problem()));
}

void TForm1::FormClose() {
    // Whatever it would have copied is not wanted once the window goes.
    CancelConversion();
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

void TForm1::CheckBox2Click() {
    RadioGroup1->setEnabled(!CheckBox2->isChecked());
}

// Booktabs draws no vertical rules, so their lines go and their toggles
// rest; its top and bottom rules are heavier than the one below the head.
void TForm1::ComboBox1Change() {
    const bool Booktabs = ComboBox1->ItemIndex() == tsBooktabs;
    for (TShape* Vertical : {Shape1, Shape2, Shape3})
        Vertical->setVisible(!Booktabs);
    for (TSpeedButton* Toggle : {SpeedButton2, SpeedButton3, SpeedButton4})
        Toggle->setEnabled(!Booktabs);
    const int Heavy = Booktabs ? 2 : 1;
    for (TShape* Edge : {Shape4, Shape8}) {
        Edge->SetPenWidth(Heavy);
        Edge->resize(Edge->width(), HorizontalLine + Heavy - 1);
    }
}
