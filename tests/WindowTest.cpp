// The window under the offscreen platform: layout against the design, the
// keyboard, the caption controls, the tool buttons and their preview lines,
// the error report, the convert command on a fake clipboard, and the
// settings load and save (into a settings file in a temporary directory of
// each test, never the one beside a built program).
#include "ConversionCases.h"
#include "FakeClipboard.h"
#include "HostileHtml.h"
#include "ProcessRunner.h"
#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/SysUtils.h"
#include "settings/StoredOptions.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringEncoder>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the next message box: records its title, text, icon and buttons
// and presses OK, or the button captioned Press.
struct TBoxWatcher {
    // Poll fills these from the first message box it finds, and the test reads them after the call
    // that raised the box has returned.
    QString Title, Text;
    // NoIcon is the starting value, so a test that still finds it knows no box was read.
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    // Count of the box's buttons. A test that expects a single OK button compares this with 1.
    int Buttons = 0;
    // The text of every button, in the box's own order. Tests check with contains(), so the order
    // of the offered choices does not matter.
    QStringList Captions;
    // An empty Press means press OK. Otherwise the button whose text equals Press exactly is
    // pressed, and when several match, the last one in the box's list wins.
    QString Press;
    // Set only after a box was read and answered. Tests check it once the blocking call returns,
    // because a modal box runs its own event loop and the test stays inside that call until the
    // box closes.
    bool Seen = false;
    // Must be called before the close, click or show that opens the box. While the box is up, only
    // a timer that is already queued can run inside its modal loop.
    void Arm() {
        QTimer::singleShot(20, [this] { Poll(); });
    }
    // Looks again every 20 ms until a QMessageBox is the active modal widget, so it also waits
    // past a moment with no modal widget at all.
    void Poll() {
        // qobject_cast yields null both when there is no modal widget and when the modal widget is
        // not a message box, and both cases go to the reschedule below.
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!Box) {
            QTimer::singleShot(20, [this] { Poll(); });
            return;
        }
        // Everything is read before any button is pressed, because pressing closes the box.
        Title = Box->windowTitle();
        Text = Box->text();
        Icon = Box->icon();
        Buttons = static_cast<int>(Box->buttons().size());
        // button() gives null when the box has no OK button. In that case Pressed stays null
        // unless a caption matches, and the box is rejected below.
        QAbstractButton* Pressed = Press.isEmpty() ? Box->button(QMessageBox::Ok) : nullptr;
        // This one pass both collects every caption and picks the button whose text matches Press.
        for (QAbstractButton* B : Box->buttons()) {
            Captions << B->text();
            if (!Press.isEmpty() && B->text() == Press)
                Pressed = B;
        }
        // click() answers the box and ends its modal loop, and control goes back to the test's
        // blocked call.
        if (Pressed)
            Pressed->click();
        else
            Box->reject(); // the test then fails on what it expected
        // Set in the same timer callback as the click, so it is already true when the box's loop
        // hands control back to the test.
        Seen = true;
    }
};

// The centre in the widget's own coordinates, where rect() starts at 0,0. QTest's mouse functions
// and the hand-built events below all take local points.
QPoint Centre(QWidget* W) {
    return W->rect().center();
}

// What a double click delivers: press, release, double click, release.
void DoubleClick(QWidget* W) {
    // The first press and release make one ordinary click. The double-click event is then built by
    // hand and sent straight to the widget, followed by one more release, so the widget gets
    // exactly the four events a real double click delivers.
    QTest::mousePress(W, Qt::LeftButton, {}, Centre(W));
    QTest::mouseRelease(W, Qt::LeftButton, {}, Centre(W));
    // QMouseEvent takes floating-point local and global positions. mapToGlobal gives the screen
    // position that belongs to the same point.
    const QPointF At = Centre(W);
    // Both the button and the buttons held are LeftButton, as they are while the second press of a
    // real double click is down.
    QMouseEvent Double(QEvent::MouseButtonDblClick, At, W->mapToGlobal(At), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Double);
    QTest::mouseRelease(W, Qt::LeftButton, {}, Centre(W));
}

} // namespace

// Qt Test runs each private slot as a test function, in declaration order, and each one is framed
// by init() and cleanup(). Form is a raw pointer that this class owns. cleanup() deletes it, and
// one test also deletes and rebuilds it itself.
class WindowTest : public QObject {
    Q_OBJECT

    TForm1* Form = nullptr;
    // Must outlive layout_data(), because the QWidget pointers stored in its rows are only
    // dereferenced later in layout(). It is rebuilt whenever the data function runs.
    std::unique_ptr<TForm1> LayoutForm; // the one the layout rows point into
    // The fake clipboard that both memos are given in Create(). Tests write Held, HeldHtml and
    // HasText before a click and read them back afterwards.
    TFakeClipboard Board;
    // A fresh temporary directory for each test. It is held by unique_ptr so that cleanup() can
    // remove it only after the form is gone.
    std::unique_ptr<TTempDir> Dir;
    // Lies inside Dir and is passed to every TForm1 made here, so loading and saving settings only
    // ever touch this file.
    std::string IniPath;

    // Called from init(), and again by sideControlsReachOutputAndSettings to act out a next start
    // with the same settings file. Both memos must get the fake board, or a conversion would reach
    // a clipboard other than Board.
    void Create() {
        Form = new TForm1(IniPath);
        Form->Memo1->SetClipboard(&Board);
        Form->Memo2->SetClipboard(&Board);
    }
    // Keyboard and focus tests need the window exposed and also active. Until it is active,
    // setFocus and key clicks may not reach the intended control.
    void ShowAndWait() {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form));
    }

private slots:
    // Runs before every test function. Resetting Board to a default-constructed value keeps
    // clipboard contents from an earlier test from leaking into this one, and the form made here
    // has not been shown yet.
    void init() {
        Dir = std::make_unique<TTempDir>();
        IniPath = Dir->File("Quorvel.ini");
        Board = TFakeClipboard();
        Create();
    }
    // Form is set back to null after the delete, so a test that deleted it itself and built a new
    // one leaves exactly one form for this step to delete.
    void cleanup() {
        if (Form) {
            Form->OnClose = nullptr; // nothing more to save
            delete Form;
            Form = nullptr;
        }
        // Gives the file a writable mode again after the tests that set it to 0444. Where no file
        // exists, chmod fails and its result is ignored.
        chmod(IniPath.c_str(), 0644);
        // Removed only after the form is deleted, so the form's teardown never finds its directory
        // already gone.
        Dir.reset();
    }

    // Each slot ending in _data supplies the rows for the test function of the same name without
    // that suffix.
    void layout_data();
    void layout();
    void labelsFitTheirParents();
    void windowAndDesignedStates();
    void tabOrderWalk();
    void keyboardWorksTheWindow_data();
    void keyboardWorksTheWindow();
    void enterPressesOrConverts();
    void captionControlsFollowTheBox();
    void togglesAndPreviewLines();
    void toolButtonMouseRules();
    void toolButtonsForScreenReaders();
    void cornerShowsHorizontalLine();
    void previewFollowsTheStyle();
    void previewLinesSolidAtEveryScale();
    void errorReportText_data();
    void errorReportText();
    void handlerFailureReportedAndLoopGoesOn();
    void firstShowingRunsOnce();
    void convertOnClipboard();
    void refusedClipboardStaysAsItWas_data();
    void refusedClipboardStaysAsItWas();
    void convertHtmlOnClipboard();
    void convertUtf16OnClipboard_data();
    void convertUtf16OnClipboard();
    void statusLineAfterEveryClick_data();
    void statusLineAfterEveryClick();
    void longCodeShowsItsFirstPart();
    void largeClipboardConvertsOffTheWindowThread();
    void sideControlsReachOutputAndSettings_data();
    void sideControlsReachOutputAndSettings();
    void settingsDefaultsOnFirstStart();
    void settingsLoadedAndSaved();
    void refusedFileNamedAtStart_data();
    void refusedFileNamedAtStart();
    void refusedSaveKeepsWindowOpen();
    void refusedSaveClosesWithoutSaving();
    void closeBeforeShowingSavesNothing();
};

// Each row holds a control, its expected parent, its designed rectangle and its caption. A width
// of -1 marks a label that sizes itself, and a null caption skips the text check.
void WindowTest::layout_data() {
    QTest::addColumn<QWidget*>("control");
    QTest::addColumn<QWidget*>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // The form is never shown and never closed, and settings are read at the first showing and
    // written on close, so this path is neither read nor written. It still must not be the file of
    // any test.
    LayoutForm = std::make_unique<TForm1>(std::string("/nonexistent/Quorvel.ini")); // never shown
    TForm1* F = LayoutForm.get();
    // QString::fromUtf8(nullptr) gives a null string, which layout() treats as "no caption to
    // check". An empty "" gives a non-null empty string that must match exactly.
    const auto Row = [](const char* Name, QWidget* C, QWidget* P, QRect G, const char* Caption) {
        QTest::newRow(Name) << C << P << G << QString::fromUtf8(Caption);
    };
    Row("GroupBox1", F->GroupBox1, F, {16, 16, 489, 121}, "Anleitung");
    Row("RadioGroup1", F->RadioGroup1, F, {16, 152, 129, 97}, "Tabelleninhalt");
    Row("GroupBox2", F->GroupBox2, F, {296, 152, 209, 177}, "Rahmen");
    Row("RadioGroup2", F->RadioGroup2, F, {152, 152, 129, 97}, "Tabellenausrichtung");
    Row("GroupBox3", F->GroupBox3, F, {16, 264, 265, 137}, "Beschriftung");
    Row("CheckBox1", F->CheckBox1, F->GroupBox3, {16, 24, 121, 17}, "Tabelle beschriften");
    Row("Edit1", F->Edit1, F->GroupBox3, {16, 72, 233, 21}, "");
    Row("RadioButton1", F->RadioButton1, F->GroupBox3, {16, 104, 57, 17}, "unter");
    Row("RadioButton2", F->RadioButton2, F->GroupBox3, {72, 104, 105, 17}, "über der Tabelle");
    Row("SpeedButton1", F->SpeedButton1, F, {296, 344, 209, 41}, "Zwischenablage konvertieren");
    Row("Shape1", F->Shape1, F->GroupBox2, {24, 32, 2, 97}, "");
    Row("Shape2", F->Shape2, F->GroupBox2, {96, 32, 2, 97}, "");
    Row("Shape3", F->Shape3, F->GroupBox2, {152, 32, 2, 97}, "");
    Row("Shape4", F->Shape4, F->GroupBox2, {24, 32, 127, 2}, "");
    Row("Shape5", F->Shape5, F->GroupBox2, {24, 56, 127, 2}, "");
    Row("Shape6", F->Shape6, F->GroupBox2, {26, 80, 127, 2}, "");
    Row("Shape7", F->Shape7, F->GroupBox2, {26, 104, 127, 2}, "");
    Row("Shape8", F->Shape8, F->GroupBox2, {24, 128, 129, 2}, "");
    // The tool buttons' captions are checked character for character, spaces included.
    Row("SpeedButton2", F->SpeedButton2, F->GroupBox2, {12, 136, 25, 25}, "|");
    Row("SpeedButton3", F->SpeedButton3, F->GroupBox2, {84, 136, 25, 25}, "|");
    Row("SpeedButton4", F->SpeedButton4, F->GroupBox2, {139, 136, 25, 25}, "|");
    Row("SpeedButton5", F->SpeedButton5, F->GroupBox2, {168, 16, 25, 25}, "  ");
    Row("SpeedButton6", F->SpeedButton6, F->GroupBox2, {168, 40, 25, 25}, "  ");
    Row("SpeedButton7", F->SpeedButton7, F->GroupBox2, {168, 78, 25, 25}, "  ");
    Row("SpeedButton8", F->SpeedButton8, F->GroupBox2, {168, 112, 25, 25}, "  ");
    // Labels size themselves: only their top-left corner is designed.
    Row("Label1", F->Label1, F->GroupBox1, {16, 24, -1, -1},
        "1. Gewünschte Tabellenzellen in Excel markieren");
    Row("Label2", F->Label2, F->GroupBox1, {16, 48, -1, -1},
        "2. Daten mit \"Bearbeiten / Kopieren\" oder STRG+C in die Windows-Zwischenablage "
        "kopieren");
    Row("Label3", F->Label3, F->GroupBox1, {16, 72, -1, -1},
        "3. In diesem Programm unten auf \"Zwischenablage konvertieren\" klicken");
    Row("Label4", F->Label4, F->GroupBox1, {16, 96, -1, -1},
        "4. In LaTeX den Code mit \"Bearbeiten / Einfügen\" oder STRG+V einfügen");
    // The caption here is nullptr, so only this label's position and its self-chosen size are
    // checked, and not its text.
    Row("Label5", F->Label5, F, {296, 392, -1, -1}, nullptr);
    Row("Label6", F->Label6, F->GroupBox2, {40, 40, -1, -1}, "Titel 1");
    Row("Label7", F->Label7, F->GroupBox2, {104, 40, -1, -1}, "Titel 2");
    Row("Label8", F->Label8, F->GroupBox2, {40, 64, -1, -1}, "Zelle");
    Row("Label9", F->Label9, F->GroupBox2, {104, 64, -1, -1}, "Zelle");
    Row("Label10", F->Label10, F->GroupBox2, {40, 88, -1, -1}, "Zelle");
    Row("Label11", F->Label11, F->GroupBox2, {104, 88, -1, -1}, "Zelle");
    Row("Label12", F->Label12, F->GroupBox2, {40, 112, -1, -1}, "...");
    Row("Label13", F->Label13, F->GroupBox2, {104, 112, -1, -1}, "...");
    Row("Label14", F->Label14, F->GroupBox3, {16, 56, -1, -1}, "Text:");
}

// The pointers come from LayoutForm, which is still alive from layout_data(), not from the form
// made by init().
void WindowTest::layout() {
    QFETCH(QWidget*, control);
    QFETCH(QWidget*, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    // The rows point into the form made for them, not the one of init().
    QCOMPARE(control->parentWidget(), parent);
    // pos() is relative to the parent, which matches the designed coordinates because the parent
    // was checked just above.
    QCOMPARE(control->pos(), geometry.topLeft());
    // A designed rect of {x, y, -1, -1} has width -1, so self-sizing labels must equal their own
    // sizeHint instead of a fixed size.
    if (geometry.width() > 0)
        QCOMPARE(control->size(), geometry.size());
    else
        QCOMPARE(control->size(), control->sizeHint());
    // The Qt classes are tried first. A TSpeedButton is only reached when none of them matched.
    // Controls that match nothing, such as the shapes, leave Shown empty, and their rows carry ""
    // to match.
    QString Shown;
    if (auto* L = qobject_cast<QLabel*>(control))
        Shown = L->text();
    else if (auto* B = qobject_cast<QAbstractButton*>(control))
        Shown = B->text();
    else if (auto* G = qobject_cast<QGroupBox*>(control))
        Shown = G->title();
    else if (auto* S = dynamic_cast<TSpeedButton*>(control))
        Shown = S->Caption();
    // Only a null caption from a nullptr row skips the comparison, so "" still requires an empty
    // text.
    if (!caption.isNull())
        QCOMPARE(Shown, caption);
}

// Every label must end at least 2 pixels inside its parent's right edge and above its bottom edge.
// For example, in a parent 209 wide, a label's right() may be at most 206.
void WindowTest::labelsFitTheirParents() {
    for (QLabel* L : Form->findChildren<QLabel*>()) {
        const QRect R = L->geometry();
        QVERIFY2(R.right() < L->parentWidget()->width() - 2, qPrintable(L->text()));
        QVERIFY2(R.bottom() < L->parentWidget()->height(), qPrintable(L->text()));
    }
    // A button passes if its text is at most 12 pixels wider than the button, or if the text,
    // measured from the button's left edge, still ends inside the parent. For example, a 100-wide
    // button with a sizeHint of 110 passes the first test.
    for (QAbstractButton* B : Form->findChildren<QAbstractButton*>())
        QVERIFY2(B->sizeHint().width() <= B->width() + 12 ||
                     B->geometry().left() + B->sizeHint().width() < B->parentWidget()->width(),
                 qPrintable(B->text()));
}

// Checks the form as built, before it is shown, so no settings have been loaded yet.
void WindowTest::windowAndDesignedStates() {
    QCOMPARE(Form->windowTitle(), QStringLiteral("Quorvel " QUORVEL_VERSION));
    // The designed area, and the second part to its right.
    QCOMPARE(Form->height(), 415);
    for (QWidget* Side :
         {static_cast<QWidget*>(Form->GroupBox4), static_cast<QWidget*>(Form->GroupBox5),
          static_cast<QWidget*>(Form->StatusLine1)}) {
        QCOMPARE(Side->parentWidget(), Form);
        // GroupBox1 ends at 16 + 489 = 505, so x >= 522 puts each side control clearly right of
        // the designed area, and it must also end 8 pixels inside the window.
        QVERIFY(Side->x() >= 522 && Side->geometry().right() < Form->width() - 8);
    }
    // Equal minimum and maximum sizes make the window fixed in size, which fits with the missing
    // maximise button checked next.
    QCOMPARE(Form->minimumSize(), Form->maximumSize());
    QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!Form->windowIcon().isNull());
    QCOMPARE(Form->font().pixelSize(), 11);

    QCOMPARE(Form->RadioGroup1->ItemIndex(), 1);
    QCOMPARE(Form->RadioGroup2->ItemIndex(), 1);
    // No toggle is down yet. The first-start defaults, toggles 1 and 4, appear only once the form
    // is shown, as settingsDefaultsOnFirstStart checks after ShowAndWait.
    for (std::size_t I = 0; I < TForm1::RuleToggleCount; ++I)
        QVERIFY(!Form->RuleToggle(I)->Down());
    QVERIFY(!Form->CheckBox1->isChecked());
    QVERIFY(!Form->Edit1->isEnabled() && Form->Edit1->text().isEmpty());
    // RadioButton1 is already checked but stays disabled until CheckBox1 is ticked, so the choice
    // is kept for when the caption is turned on.
    QVERIFY(Form->RadioButton1->isChecked() && !Form->RadioButton1->isEnabled());
    QVERIFY(!Form->RadioButton2->isChecked() && !Form->RadioButton2->isEnabled());
    // Only the checked radio button of the pair is a tab stop. tabOrderWalk shows the stop moving
    // once RadioButton2 is clicked.
    QVERIFY(Form->RadioButton1->TabStop() && !Form->RadioButton2->TabStop());
    QCOMPARE(Form->Memo1->Left, 0);
    QCOMPARE(Form->Memo2->Left, 32);
    // Reached by Tab, never focused by a click.
    for (QWidget* W : Form->findChildren<QWidget*>())
        if (dynamic_cast<TSpeedButton*>(W))
            QCOMPARE(W->focusPolicy(), Qt::TabFocus);
    // Among the tool buttons, only SpeedButton5 is drawn struck out, and at the window's 11-pixel
    // size.
    QCOMPARE(Form->SpeedButton5->font().pixelSize(), 11);
    QVERIFY(Form->SpeedButton5->font().strikeOut());
    QVERIFY(!Form->SpeedButton2->font().strikeOut());
    QVERIFY(!Form->SpeedButton1->Glyph().isNull());
    QVERIFY(!Form->SpeedButton1->Glyph().mask().isNull()); // purple ground drawn as transparent
}

// Walk gives focus to Start, then presses Tab (or Shift+Tab) Steps times and records the focus
// widget after each press, so the list does not include Start itself.
void WindowTest::tabOrderWalk() {
    ShowAndWait();
    const auto Walk = [](QWidget* Start, int Steps, bool Back) {
        QList<QWidget*> Seen;
        Start->setFocus(Qt::OtherFocusReason);
        for (int I = 0; I < Steps; ++I) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            Back ? Qt::ShiftModifier : Qt::NoModifier);
            Seen << QApplication::focusWidget();
        }
        return Seen;
    };
    // Button(1) is the checked item of each group at first start. Only the checked item takes part
    // in the tab chain.
    QWidget* R1 = Form->RadioGroup1->Button(1);
    QWidget* R2 = Form->RadioGroup2->Button(1);
    // The toggles from the top line down, then the vertical ones.
    const QList<QWidget*> Toggles = {Form->SpeedButton5, Form->SpeedButton6, Form->SpeedButton7,
                                     Form->SpeedButton8, Form->SpeedButton2, Form->SpeedButton3,
                                     Form->SpeedButton4};
    // Then the second part from its top.
    const QList<QWidget*> Side = {Form->ComboBox1, Form->ComboBox2,  Form->ComboBox3,
                                  Form->ComboBox4, Form->Edit2,      Form->CheckBox2,
                                  Form->CheckBox3, Form->CheckBox4,  Form->CheckBox5,
                                  Form->Memo3,     Form->StatusLine1};
    // 1 + 7 toggles + 2 + 11 side controls + 1 = 22 steps, ending on R1 again, so the chain closes
    // into a loop. Edit1 and both caption radio buttons are absent because they are disabled.
    const QList<QWidget*> Forward = QList<QWidget*>{R2} + Toggles +
                                    QList<QWidget*>{Form->CheckBox1, Form->SpeedButton1} + Side +
                                    QList<QWidget*>{R1};
    QCOMPARE(Walk(R1, 22, false), Forward);

    // Ticking by Space enables Edit1 and RadioButton1. RadioButton2 stays out of the chain because
    // it is not checked and so is not a tab stop.
    QTest::keyClick(Form->CheckBox1, Qt::Key_Space); // by keyboard
    QVERIFY(Form->Edit1->isEnabled());
    QCOMPARE(
        Walk(Form->CheckBox1, 4, false),
        (QList<QWidget*>{Form->Edit1, Form->RadioButton1, Form->SpeedButton1, Form->ComboBox1}));
    // Shift+Tab from ComboBox1 visits the same four widgets in reverse, so the order is symmetric.
    QCOMPARE(
        Walk(Form->ComboBox1, 4, true),
        (QList<QWidget*>{Form->SpeedButton1, Form->RadioButton1, Form->Edit1, Form->CheckBox1}));
    // Going back one step from the first control wraps around to the last control of the side
    // part.
    QCOMPARE(Walk(R1, 1, true), (QList<QWidget*>{Form->StatusLine1}));

    // The tab stop moves with the check; the selected item takes the focus.
    QTest::mouseClick(Form->RadioButton2, Qt::LeftButton);
    QVERIFY(Form->RadioButton2->isChecked() && !Form->RadioButton1->isChecked());
    // After the click, RadioButton2 is the tab stop, so Tab from Edit1 lands on it and no longer
    // on RadioButton1.
    QCOMPARE(Walk(Form->Edit1, 1, false), (QList<QWidget*>{Form->RadioButton2}));
    // Changing the selection from code moves the group's tab stop too, so the wrap from
    // StatusLine1 reaches item 2 instead of item 1.
    Form->RadioGroup1->SetItemIndex(2);
    QCOMPARE(Walk(Form->StatusLine1, 1, false), (QList<QWidget*>{Form->RadioGroup1->Button(2)}));
}

// Space clicks a focused tool button; Ctrl+Enter converts from anywhere;
// Escape, Ctrl+W and Ctrl+Q close as the close box does, saving.
void WindowTest::keyboardWorksTheWindow_data() {
    // Key and modifiers are stored as int and cast back to Qt::Key and Qt::KeyboardModifiers when
    // pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("ctrlW") << int(Qt::Key_W) << int(Qt::ControlModifier);
    QTest::newRow("ctrlQ") << int(Qt::Key_Q) << int(Qt::ControlModifier);
}

// Each row runs the same sequence (a toggle by Space, a convert by Space, a convert by
// Ctrl+Return) and then closes the window with its own key.
void WindowTest::keyboardWorksTheWindow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ShowAndWait();
    QCOMPARE(QApplication::focusWidget(), Form->RadioGroup1->Button(1)); // first in reading order
    Form->SpeedButton2->setFocus(Qt::TabFocusReason);
    // Space on the focused toggle turns it on. QTRY_COMPARE waits for the preview line's colour to
    // follow.
    QTest::keyClick(Form->SpeedButton2, Qt::Key_Space);
    QVERIFY(Form->SpeedButton2->Down());
    QTRY_COMPARE(Form->Shape1->PenColor(), clBlack);

    // One cell gives a single column. The left rule now being on adds the leading bar in {|c}.
    Board.Held = "a\n";
    Form->SpeedButton1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form->SpeedButton1, Qt::Key_Space);
    QTRY_VERIFY(Board.Held.find("{tabular}[h]{|c}") != std::string::npos);

    // The caption box is ticked and Edit1 is left empty, so the code must contain an empty
    // \caption{}.
    QTest::mouseClick(Form->CheckBox1, Qt::LeftButton);
    Form->Edit1->setFocus(Qt::TabFocusReason);
    Board.Held = "b\n";
    // Ctrl+Return converts even with focus in the text field. The one row is followed by \hline.
    QTest::keyClick(Form->Edit1, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(Board.Held.find("  b\\\\\\hline\n") != std::string::npos);
    QVERIFY(Board.Held.find("\\caption{}") != std::string::npos);

    // The close key must save. button2=1 is in the file because SpeedButton2 was turned on at the
    // start of this test.
    QTest::keyClick(Form->Edit1, static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QTRY_VERIFY(!Form->isVisible());
    QVERIFY(ReadFileBytes(IniPath).find("button2=1") != std::string::npos);
}

// Enter presses the focused button, toggle or not; where no control takes
// it, it converts.
void WindowTest::enterPressesOrConverts() {
    // Return turns the focused toggle on and keypad Enter turns it off again. Neither key
    // converts, so the board stays the empty string that init() left.
    ShowAndWait();
    Form->SpeedButton2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form->SpeedButton2, Qt::Key_Return);
    QVERIFY(Form->SpeedButton2->Down());
    QTest::keyClick(Form->SpeedButton2, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!Form->SpeedButton2->Down());
    QCOMPARE(Board.Held, std::string());

    // Controls that do not use Enter themselves. Held is set to fresh plain cells before each key,
    // so finding {tabular} proves that this key ran a conversion.
    QWidget* const Elsewhere[] = {Form->SpeedButton1, Form->RadioGroup1->Button(1), Form->CheckBox2,
                                  Form->Edit2};
    int N = 0;
    for (QWidget* W : Elsewhere) {
        const std::string Cells = "c" + std::to_string(N++) + "\n";
        Board.Held = Cells;
        W->setFocus(Qt::TabFocusReason);
        QTest::keyClick(W, Qt::Key_Return);
        QVERIFY2(Board.Held.find("{tabular}") != std::string::npos, W->metaObject()->className());
    }
    QVERIFY(!Form->CheckBox2->isChecked()); // Enter does not toggle a check box
}

// Unticking the caption box disables its three controls without clearing them. Ticking it again
// brings back the typed text and the chosen radio button.
void WindowTest::captionControlsFollowTheBox() {
    ShowAndWait();
    QTest::mouseClick(Form->CheckBox1, Qt::LeftButton);
    QVERIFY(Form->Edit1->isEnabled() && Form->RadioButton1->isEnabled() &&
            Form->RadioButton2->isEnabled());
    QTest::keyClicks(Form->Edit1, QStringLiteral("Messwerte"));
    QTest::mouseClick(Form->RadioButton2, Qt::LeftButton);
    QTest::mouseClick(Form->CheckBox1, Qt::LeftButton);
    QVERIFY(!Form->Edit1->isEnabled() && !Form->RadioButton1->isEnabled() &&
            !Form->RadioButton2->isEnabled());
    QTest::mouseClick(Form->CheckBox1, Qt::LeftButton);
    QCOMPARE(Form->Edit1->text(), QStringLiteral("Messwerte"));
    QVERIFY(Form->RadioButton2->isChecked() && !Form->RadioButton1->isChecked());
    // Clicking the checked caption radio button leaves it checked.
    QTest::mouseClick(Form->RadioButton2, Qt::LeftButton);
    QVERIFY(Form->RadioButton2->isChecked());
}

// At first start toggles 1 and 4 are down, and every other toggle is checked against exactly those
// two after each click.
void WindowTest::togglesAndPreviewLines() {
    ShowAndWait(); // first start: inner and header rules on
    TShape* const Lines[] = {Form->Shape1, Form->Shape2, Form->Shape3, Form->Shape4,
                             Form->Shape5, Form->Shape6, Form->Shape7, Form->Shape8};
    // Toggle index -> the preview lines it drives.
    const std::vector<std::vector<int>> Drives = {{0}, {1}, {2}, {3}, {4}, {5, 6}, {7}};
    // Worked through for toggle 1: Was is true, the click turns it off and Shape2 goes gray, the
    // second click turns it back on and Shape2 is black again.
    for (std::size_t I = 0; I < TForm1::RuleToggleCount; ++I) {
        TSpeedButton* T = Form->RuleToggle(I);
        const bool Was = T->Down();
        QTest::mouseClick(T, Qt::LeftButton, {}, Centre(T));
        QCOMPARE(T->Down(), !Was);
        for (int L : Drives[I])
            QCOMPARE(Lines[L]->PenColor(), Was ? clGray : clBlack);
        // No toggle affects another.
        for (std::size_t J = 0; J < TForm1::RuleToggleCount; ++J)
            if (J != I)
                QCOMPARE(Form->RuleToggle(J)->Down(), J == 1 || J == 4);
        QTest::mouseClick(T, Qt::LeftButton, {}, Centre(T));
        QCOMPARE(T->Down(), Was);
        for (int L : Drives[I])
            QCOMPARE(Lines[L]->PenColor(), Was ? clBlack : clGray);
    }
    // Setting the state runs no handler; Click() runs it without flipping.
    Form->SpeedButton2->SetDown(true);
    QCOMPARE(Form->Shape1->PenColor(), clGray);
    Form->SpeedButton2->Click();
    QVERIFY(Form->SpeedButton2->Down());
    QCOMPARE(Form->Shape1->PenColor(), clBlack);
}

// OnClick is replaced by a counter, so only the button's own press-and-release rules are tested
// here and the preview handler does not run.
void WindowTest::toolButtonMouseRules() {
    ShowAndWait();
    TSpeedButton* T = Form->SpeedButton2;
    int Clicks = 0;
    T->OnClick = [&] { ++Clicks; };

    // Pressed, moved off, released outside: nothing.
    QTest::mousePress(T, Qt::LeftButton, {}, Centre(T));
    // SpeedButton2 is 25 by 25, so the move to (40,40) leaves it. It must stop looking pressed,
    // and the release out there counts as no click.
    QVERIFY(T->DrawnPressed());
    QMouseEvent Move(QEvent::MouseMove, QPointF(40, 40), T->mapToGlobal(QPointF(40, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(T, &Move);
    QVERIFY(!T->DrawnPressed());
    QTest::mouseRelease(T, Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(Clicks, 0);
    QVERIFY(!T->Down());

    // A right click neither counts nor toggles.
    QTest::mouseClick(T, Qt::RightButton, {}, Centre(T));
    QCOMPARE(Clicks, 0);
    QVERIFY(!T->Down());

    // A double click is two clicks: back where it started, handler twice.
    DoubleClick(T);
    // Two clicks flip the toggle twice, so a double click leaves it as it was.
    QCOMPARE(Clicks, 2);
    QVERIFY(!T->Down());

    // The convert button is a plain push button: it never stays down.
    int Converts = 0;
    Form->SpeedButton1->OnClick = [&] { ++Converts; };
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QCOMPARE(Converts, 1);
    QVERIFY(!Form->SpeedButton1->Down());
    // A press inside and a release at (-5,-5), outside the button, cancels the convert.
    QTest::mousePress(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QTest::mouseRelease(Form->SpeedButton1, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(Converts, 1);
}

// Named by the line each draws, with its state; the convert button by its
// caption. A screen reader's press is a click.
void WindowTest::toolButtonsForScreenReaders() {
    // Names[I] belongs to RuleToggle(I), in the same order as the Drives table above. Each tooltip
    // must be non-empty, different from the others, and reported as the accessible description.
    ShowAndWait();
    const char* const Names[] = {
        "Linie links", "Linien zwischen den Spalten", "Linie rechts",
        "Linie oben",  "Linie unter der Kopfzeile",   "Linien zwischen den Zeilen",
        "Linie unten"};
    QStringList Tips;
    for (std::size_t I = 0; I < TForm1::RuleToggleCount; ++I) {
        TSpeedButton* T = Form->RuleToggle(I);
        QAccessibleInterface* A = QAccessible::queryAccessibleInterface(T);
        QVERIFY(A);
        QCOMPARE(A->text(QAccessible::Name), QString::fromUtf8(Names[I]));
        QCOMPARE(A->role(), QAccessible::Button);
        QVERIFY(A->state().checkable);
        QCOMPARE(A->state().checked, T->Down());
        QVERIFY(!T->toolTip().isEmpty() && !Tips.contains(T->toolTip()));
        Tips << T->toolTip();
        QCOMPARE(A->text(QAccessible::Description), T->toolTip());
    }
    QAccessibleInterface* Left = QAccessible::queryAccessibleInterface(Form->SpeedButton2);
    // The accessible toggle action must act like a mouse click, flipping the button and running
    // its handler. The QTRY checks allow it to be delivered through the event loop.
    Left->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(Form->SpeedButton2->Down());
    QVERIFY(Left->state().checked && Left->state().pressed);
    QTRY_COMPARE(Form->Shape1->PenColor(), clBlack);

    QAccessibleInterface* Convert = QAccessible::queryAccessibleInterface(Form->SpeedButton1);
    QCOMPARE(Convert->text(QAccessible::Name), QStringLiteral("Zwischenablage konvertieren"));
    QVERIFY(!Convert->state().checkable);
    Board.Held = "a\n";
    // For the convert button, the press action converts as a click does.
    Convert->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(Board.Held.find("\\begin{tabular}[h]{|c}") != std::string::npos);
}

// SetDown followed by Click() turns the left rule on and repaints it without a mouse.
void WindowTest::cornerShowsHorizontalLine() {
    ShowAndWait();
    Form->SpeedButton2->SetDown(true); // left rule on, top rule off
    Form->SpeedButton2->Click();
    const QImage Picture = Form->GroupBox2->grab().toImage();
    // Logical coordinates are multiplied by the ratio, so the same points hold at QT_SCALE_FACTOR
    // 2.
    const qreal Ratio = Picture.devicePixelRatio();
    const auto At = [&](int X, int Y) {
        // The mask drops the alpha byte so that only the RGB value is compared.
        return Picture.pixelColor(int(X * Ratio), int(Y * Ratio)).rgb() & 0xFFFFFF;
    };
    // Shape1 covers x 24–25 and Shape4 covers y 32–33 (both in GroupBox2), so (24,32) and (25,33)
    // lie in both. They show gray, the colour of the top line, which is off.
    QCOMPARE(At(24, 32), 0x808080u); // corner: the top line is painted last
    QCOMPARE(At(25, 33), 0x808080u);
    QCOMPARE(At(24, 40), 0x000000u); // the left line itself
    QCOMPARE(At(96, 40), 0x000000u); // inner rule, on at first start
    // (60,56) lies inside Shape5 at {24,56,127,2}, which is on at first start.
    QCOMPARE(At(60, 56), 0x000000u); // header rule
    // (60,80) lies inside Shape6 at {26,80,127,2}. Its toggle is off at first start.
    QCOMPARE(At(60, 80), 0x808080u); // inner row rule, off
}

// Booktabs has no vertical rules: their lines go and their toggles rest;
// its top and bottom rules are drawn heavier than the one below the head.
void WindowTest::previewFollowsTheStyle() {
    // Three toggles are set down, then every toggle's handler runs once, so the preview matches
    // the stored states.
    ShowAndWait();
    Form->SpeedButton2->SetDown(true); // left rule on, and the top and bottom rules
    Form->SpeedButton5->SetDown(true);
    Form->SpeedButton8->SetDown(true);
    for (std::size_t I = 0; I < TForm1::RuleToggleCount; ++I)
        Form->RuleToggle(I)->Click();
    // A fresh grab on each call, because the picture changes with the style between the checks.
    const auto At = [this](int X, int Y) {
        const QImage Picture = Form->GroupBox2->grab().toImage();
        const qreal Ratio = Picture.devicePixelRatio();
        return Picture.pixelColor(int(X * Ratio), int(Y * Ratio)).rgb() & 0xFFFFFF;
    };
    QCOMPARE(At(24, 60), 0x000000u);
    // Shape4 covers rows 32–33, so in the classic style row 34 has the same colour as the ground
    // at row 40.
    QCOMPARE(At(60, 34), At(60, 40)); // the top rule two pixels thick
    const QRgb Ground = At(60, 40);

    // Click opens the list, Down moves to the next item, and Return picks it. From the first item
    // that is tsBooktabs.
    QTest::mouseClick(Form->ComboBox1, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(Form->ComboBox1->ItemIndex(), int(tsBooktabs));
    for (TSpeedButton* Vertical : {Form->SpeedButton2, Form->SpeedButton3, Form->SpeedButton4})
        QVERIFY(!Vertical->isEnabled());
    QCOMPARE(At(24, 60), Ground);     // the left line is gone
    QCOMPARE(At(96, 60), Ground);     // and so is the inner one, on at a first start
    QCOMPARE(At(60, 34), 0x000000u);  // top rule heavier
    // Shape8 covers rows 128–129, so black at row 130 shows that the bottom rule has grown.
    QCOMPARE(At(60, 130), 0x000000u); // bottom rule heavier
    // The header rule keeps rows 56–57, and row 58 is still ground.
    QCOMPARE(At(60, 57), 0x000000u);  // the header rule as it was
    QCOMPARE(At(60, 58), Ground);
    QVERIFY(Form->GatherOptions().LeftRule); // kept for the classic style

    // Back in the classic style the vertical toggles work again, the kept left rule is drawn, and
    // Shape4 is back to 2 pixels high.
    Form->ComboBox1->SetItemIndex(tsClassic);
    QVERIFY(Form->SpeedButton2->isEnabled());
    QCOMPARE(At(24, 60), 0x000000u);
    QCOMPARE(Form->Shape4->height(), 2);
}

// Every preview line is solid in its pen colour across its whole thickness,
// at the scale CTest runs this with (QT_SCALE_FACTOR 1 and 2).
void WindowTest::previewLinesSolidAtEveryScale() {
    // Every toggle is turned on, so every line must be black.
    ShowAndWait();
    for (std::size_t I = 0; I < TForm1::RuleToggleCount; ++I) {
        Form->RuleToggle(I)->SetDown(true);
        Form->RuleToggle(I)->Click();
    }
    const QImage Image = Form->GroupBox2->grab().toImage();
    const qreal Scale = Image.devicePixelRatio();
    // The grab's ratio must equal the scale the run was started with, or the pixel arithmetic
    // below would check the wrong places.
    QCOMPARE(Scale,
             qgetenv("QT_SCALE_FACTOR").isEmpty() ? 1.0 : qgetenv("QT_SCALE_FACTOR").toDouble());
    TShape* const Lines[] = {Form->Shape1, Form->Shape2, Form->Shape3, Form->Shape4,
                             Form->Shape5, Form->Shape6, Form->Shape7, Form->Shape8};
    for (TShape* Line : Lines) {
        const QRect G = Line->geometry();
        // Lines are classed by shape: narrower than tall means vertical.
        const bool Vertical = G.width() < G.height();
        // Across the thickness, at a third of the length (clear of crossings).
        const int Along = Vertical ? G.top() + G.height() / 3 : G.left() + G.width() / 3;
        // Worked for Shape1 at scale 2: From = 24 × 2 = 48 and To = (25 + 1) × 2 = 52, so device
        // columns 48–51 must be black, and the Outside pixel is column 52.
        const int From = qRound((Vertical ? G.left() : G.top()) * Scale);
        const int To = qRound((Vertical ? G.right() + 1 : G.bottom() + 1) * Scale);
        for (int D = From; D < To; ++D) {
            const QPoint At =
                Vertical ? QPoint(D, qRound(Along * Scale)) : QPoint(qRound(Along * Scale), D);
            QCOMPARE(Image.pixelColor(At), QColor(Qt::black));
        }
        // Nothing bleeds past the line.
        const QPoint Outside =
            Vertical ? QPoint(To, qRound(Along * Scale)) : QPoint(qRound(Along * Scale), To);
        QVERIFY(Image.pixelColor(Outside) != QColor(Qt::black));
    }
}

// A full stop is added after a letter, a digit, a slash or a byte above 127. It is not added after
// a full stop, comma, hyphen, parenthesis, exclamation mark or space, and an empty message stays
// empty.
void WindowTest::errorReportText_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("letter") << QByteArray("kaputt") << QByteArray("kaputt.");
    QTest::newRow("digit") << QByteArray("Fehler 7") << QByteArray("Fehler 7.");
    QTest::newRow("slash, 47") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("full stop") << QByteArray("Ende.") << QByteArray("Ende.");
    QTest::newRow("comma") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("hyphen") << QByteArray("a-") << QByteArray("a-");
    QTest::newRow("parenthesis") << QByteArray("(a)") << QByteArray("(a)");
    QTest::newRow("exclamation") << QByteArray("a!") << QByteArray("a!");
    QTest::newRow("space") << QByteArray("a ") << QByteArray("a ");
    QTest::newRow("byte above 127") << QByteArray("Gr\xC3\xBC") << QByteArray("Gr\xC3\xBC.");
    QTest::newRow("settings path")
        << QByteArray("nach /x/Quorvel.ini kann nicht geschrieben werden")
        << QByteArray("nach /x/Quorvel.ini kann nicht geschrieben werden.");
}

void WindowTest::errorReportText() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    // The size is passed explicitly, so the text is taken whole rather than up to its first NUL.
    const std::string Text = ErrorReportText(std::string(message.constData(), message.size()));
    // Compared as bytes, so multi-byte UTF-8 must match byte for byte.
    QCOMPARE(QByteArray(Text.data(), qsizetype(Text.size())), shown);
}

void WindowTest::handlerFailureReportedAndLoopGoesOn() {
    ShowAndWait();
    // The handler changes one line and then throws. The box watcher is armed before the click,
    // because the report is a modal box that blocks the click.
    Form->SpeedButton2->OnClick = [this] {
        Form->Shape1->SetPenColor(clBlack); // an earlier step: stays changed
        throw Exception("kaputt");
        Form->Shape2->SetPenColor(clGray); // never reached
    };
    TBoxWatcher Box;
    Box.Arm();
    QTest::mouseClick(Form->SpeedButton2, Qt::LeftButton, {}, Centre(Form->SpeedButton2));
    QVERIFY(Box.Seen);
    QCOMPARE(Box.Title, QStringLiteral("Quorvel"));
    QCOMPARE(Box.Text, QStringLiteral("kaputt."));
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Buttons, 1);
    QCOMPARE(Form->Shape1->PenColor(), clBlack);
    // Shape2 is black because its inner rule is on at first start. The line after the throw does
    // not run, so nothing turns it gray.
    QCOMPARE(Form->Shape2->PenColor(), clBlack);
    // The loop goes on: the next event is handled as usual.
    QTest::mouseClick(Form->SpeedButton8, Qt::LeftButton, {}, Centre(Form->SpeedButton8));
    QCOMPARE(Form->Shape8->PenColor(), clBlack);
}

void WindowTest::firstShowingRunsOnce() {
    int Shows = 0;
    // The wrapper counts the form's show handler and then runs it.
    Form->OnShow = [&] {
        ++Shows;
        Form->FormShow();
    };
    ShowAndWait();
    Form->SpeedButton4->SetDown(true);
    // Minimising, restoring, hiding and showing again each deliver show events. The handler must
    // still have run only once, and the state set by hand in between is kept.
    Form->showMinimized();
    QTest::qWait(50);
    Form->showNormal();
    Form->hide();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form));
    QCOMPARE(Shows, 1);
    QVERIFY(Form->SpeedButton4->Down()); // the settings were not loaded again
}

void WindowTest::convertOnClipboard() {
    ShowAndWait();
    const std::string Cells = "Name\tWert\tEinheit\r\nA\t5%\tm\r\n";
    Board.Held = Cells;
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    // The form's defaults give a centred table, inner column rules, \hline under the header row
    // and an escaped percent sign.
    const std::string First = "\\begin{center}\n\\begin{tabular}[h]{c|c|c}\n"
                              "  Name & Wert & Einheit\\\\\\hline\n  A & 5\\% & m\\\\\n"
                              "\\end{tabular}\n\\end{center}\n";
    QCOMPARE(QByteArray::fromStdString(Board.Held), QByteArray::fromStdString(First));
    // Memo1 keeps the raw clipboard text that was converted.
    QCOMPARE(Form->Memo1->Text(), Cells);

    // The second click of a double click finds the code and leaves it.
    Board.Held = Cells;
    DoubleClick(Form->SpeedButton1);
    QCOMPARE(QByteArray::fromStdString(Board.Held), QByteArray::fromStdString(First));
    // The second click of the double click sees that the board already holds the code, leaves it
    // as it is, and says so.
    QCOMPARE(Form->StatusLine1->text(),
             QStringLiteral("Die Zwischenablage enthält schon den LaTeX-Code; sie bleibt "
                            "unverändert."));
    // And so does any later click, until something else is copied.
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QCOMPARE(QByteArray::fromStdString(Board.Held), QByteArray::fromStdString(First));

    // Caption above, right placement, all rules, from the controls.
    QTest::mouseClick(Form->CheckBox1, Qt::LeftButton);
    QTest::keyClicks(Form->Edit1, QStringLiteral("Maße"));
    QTest::mouseClick(Form->RadioButton2, Qt::LeftButton);
    QTest::mouseClick(Form->RadioGroup2->Button(2), Qt::LeftButton);
    QTest::mouseClick(Form->RadioGroup1->Button(0), Qt::LeftButton);
    // A single cell "x" shows the effects of the chosen controls: a table environment with the
    // caption above, flushright for RadioGroup2 item 2, and an {l} column for RadioGroup1 item 0.
    Board.Held = "x\n";
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QCOMPARE(QByteArray::fromStdString(Board.Held),
             QByteArray("\\begin{table}[h]\n\\begin{flushright}\n\\caption{Ma\xC3\x9F"
                        "e}\n\\begin{tabular}[h]{l}\n  x\\\\\\hline\n\\end{tabular}\n"
                        "\\end{flushright}\n\\end{table}\n"));

    // The same code again, but as another program's copy with its HTML
    // flavour: converted as what it is.
    const std::string Own = Board.Held;
    // With an HTML flavour beside it, the same text no longer counts as the window's own code, so
    // a new conversion runs and replaces Held.
    Board.HeldHtml = "<pre>code</pre>";
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QVERIFY(Board.Held != Own && Board.Held.find("{tabular}[h]{l}\n") != std::string::npos);
}

// A clipboard without a cell keeps what it held, and the status line says why.
void WindowTest::refusedClipboardStaysAsItWas_data() {
    // Columns: the text, the HTML and HasText to place on the board, and the status note expected
    // afterwards.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("note");
    const QString NoText = QStringLiteral(
        "Die Zwischenablage enthält keinen Text (etwa ein Bild oder nichts); sie bleibt "
        "unverändert.");
    const QString NoTable =
        QStringLiteral("Die Zwischenablage enthält keine Tabelle; sie bleibt unverändert.");
    QTest::newRow("image") << QByteArray("\x89PNG\r\n") << QByteArray() << false << NoText;
    QTest::newRow("empty") << QByteArray() << QByteArray() << true << NoText;
    QTest::newRow("lineBreaksOnly") << QByteArray("\r\n\n\r") << QByteArray() << true << NoTable;
    QTest::newRow("htmlTableWithoutCells")
        << QByteArray() << QByteArray("<table><tr></tr></table>") << true << NoTable;
}

// The first click converts "a\tb\n", so the board holds code when the refused contents are placed.
// None of that earlier code may come back.
void WindowTest::refusedClipboardStaysAsItWas() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, html);
    QFETCH(bool, hasText);
    QFETCH(QString, note);
    ShowAndWait();
    Board.Held = "a\tb\n";
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    Board.Held = text.toStdString();
    Board.HeldHtml = html.toStdString();
    Board.HasText = hasText;
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QCOMPARE(QByteArray::fromStdString(Board.Held), text);
    QCOMPARE(QByteArray::fromStdString(Board.HeldHtml), html);
    QCOMPARE(Board.HasText, hasText);
    QCOMPARE(Form->StatusLine1->text(), note);
}

// A spreadsheet's clipboard: its HTML table wins over its text; HTML that
// holds no single table leaves the text to convert.
void WindowTest::convertHtmlOnClipboard() {
    // The fixture pair of text and HTML must give the expected first-start file, which is made
    // from the HTML table.
    ShowAndWait();
    const std::string Fixtures = QUORVEL_FIXTURES_DIR;
    Board.Held = ReadFileBytes(Fixtures + "/libreoffice-calc.txt");
    Board.HeldHtml = ReadFileBytes(Fixtures + "/libreoffice-calc.html");
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QCOMPARE(QByteArray::fromStdString(Board.Held),
             QByteArray::fromStdString(
                 ReadFileBytes(Fixtures + "/expected/libreoffice-calc-first-start.tex")));

    Board.Held = "a\tb\n";
    // A paragraph before the table means the HTML is not a single table. The text is converted
    // instead, giving a & b and not x.
    Board.HeldHtml = "<p>a</p><table><tr><td>x</td></tr></table>";
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QCOMPARE(QByteArray::fromStdString(Board.Held),
             QByteArray("\\begin{center}\n\\begin{tabular}[h]{c|c}\n  a & b\\\\\\hline\n"
                        "\\end{tabular}\n\\end{center}\n"));
}

namespace {

// The encoder's default flags write no byte-order mark. The rows add one by hand where they need
// it.
QByteArray Utf16(const std::string& Utf8, QStringConverter::Encoding Encoding) {
    QStringEncoder Encoder(Encoding);
    return Encoder(QString::fromStdString(Utf8));
}

// What Qt's clipboard hands over where the owner offers only text/plain
// with these bytes (seen with xclip -t text/plain under Xvfb): a last NUL
// dropped, the rest read as UTF-8.
std::string AsQtReadsIt(QByteArray Raw) {
    // Only one trailing NUL is dropped. The remaining bytes then go through Qt's UTF-8 decoding.
    if (Raw.endsWith('\0'))
        Raw.chop(1);
    return QString::fromUtf8(Raw).toStdString();
}

// Each character outside ASCII as U+FFFD.
std::string OutsideAsciiLost(const std::string& Utf8) {
    // Continuation bytes (10xxxxxx) are skipped, and each remaining byte of 0x80 or above stands
    // for one character and becomes one U+FFFD. For example, "ä" as C3 A4 gives a single
    // replacement.
    std::string Text;
    for (const char C : Utf8)
        if ((static_cast<unsigned char>(C) & 0xC0) != 0x80)
            Text += static_cast<unsigned char>(C) < 0x80 ? std::string(1, C) : "\xEF\xBF\xBD";
    return Text;
}

} // namespace

// Columns: the bytes placed on the board, and the text the window is expected to convert from
// them.
void WindowTest::convertUtf16OnClipboard_data() {
    QTest::addColumn<QByteArray>("clipboard");
    QTest::addColumn<QByteArray>("text"); // what the table is converted from
    // LibreOffice Calc 7.4 offers the fixture's range as UTF-8 and, on its
    // text/plain target, as UTF-16LE without a mark.
    const std::string Calc = ReadFileBytes(QUORVEL_FIXTURES_DIR "/libreoffice-calc.txt");
    const std::string Ascii = "Name\tWert\r\nA\t5%\r\n\tletzte\n";
    const auto Row = [](const char* Name, const std::string& Board, const std::string& Text) {
        QTest::newRow(Name) << QByteArray::fromStdString(Board) << QByteArray::fromStdString(Text);
    };
    // Qt loses the units that are no UTF-8 as they stand; the rows keep
    // their cells.
    Row("calcTextPlainAsQtReadsIt", AsQtReadsIt(Utf16(Calc, QStringConverter::Utf16LE)),
        OutsideAsciiLost(Calc));
    Row("markAsQtReadsIt", AsQtReadsIt("\xFF\xFE" + Utf16(Ascii, QStringConverter::Utf16LE)),
        Ascii);
    // UTF-16BE without a mark, after Qt's reading, must still give back the ASCII cells.
    Row("bigEndianAsQtReadsIt", AsQtReadsIt(Utf16(Ascii, QStringConverter::Utf16BE)), Ascii);
    // Bytes that come through whole decode whole.
    Row("wholeWithMark", ("\xFF\xFE" + Utf16(Calc, QStringConverter::Utf16LE)).toStdString(), Calc);
    Row("wholeBigEndian", Utf16(Calc, QStringConverter::Utf16BE).toStdString(), Calc);
    // A UTF-8 mark is dropped before conversion.
    Row("utf8Mark", "\xEF\xBB\xBF" + Calc, Calc);
}

// The expected code comes from a default-constructed TTableOptions, so this relies on the
// first-start form converting exactly as those options do.
void WindowTest::convertUtf16OnClipboard() {
    QFETCH(QByteArray, clipboard);
    QFETCH(QByteArray, text);
    ShowAndWait();
    Board.Held = clipboard.toStdString();
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QCOMPARE(QByteArray::fromStdString(Board.Held),
             QByteArray::fromStdString(Joined(ConvertTable(text.toStdString(), TTableOptions()))));
}

// After every click the status line says what was read and written, or
// why nothing was; the code view shows exactly what went to the clipboard,
// and nothing waits for an answer.
void WindowTest::statusLineAfterEveryClick_data() {
    // Columns: the board's text, HTML and HasText, the expected status, and whether a conversion
    // is expected.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("converted");
    const std::string Fixtures = QUORVEL_FIXTURES_DIR;
    std::string Long; // 42 rows are more than a page
    // Each row holds one character outside ASCII, the same one in every row. The status therefore
    // counts 1 character that pdflatex cannot set.
    for (int I = 0; I < 42; ++I)
        Long += "r" + std::to_string(I) + "\t\xE4\xB8\xAD\n";
    const auto Row = [](const char* Name, const std::string& Text, const std::string& Html,
                        bool HasText, const char* Status, bool Converted) {
        QTest::newRow(Name) << QByteArray::fromStdString(Text) << QByteArray::fromStdString(Html)
                            << HasText << QString::fromUtf8(Status) << Converted;
    };
    Row("text", "Name\tWert\tEinheit\nA\t5%\tm\n", "", true, "Text: 2 Zeilen, 3 Spalten.", true);
    Row("oneCell", "a", "", true, "Text: 1 Zeile, 1 Spalte.", true);
    // Three cells of the capture span more than one slot.
    Row("libreOfficeHtml", ReadFileBytes(Fixtures + "/libreoffice-calc.txt"),
        ReadFileBytes(Fixtures + "/libreoffice-calc.html"), true,
        "HTML-Tabelle: 5 Zeilen, 4 Spalten, 3 verbundene Zellen.", true);
    Row("longAndUntypeset", Long, "", true,
        "Text: 42 Zeilen, 2 Spalten. Länger als eine Seite: als longtable geschrieben. Die "
        "Präambel braucht: longtable. pdflatex kann 1 Zeichen so nicht setzen: 中 (U+4E2D); "
        "LuaLaTeX und XeLaTeX setzen sie.",
        true);
    // The \x01 and \x02 bytes are left out of the code, and the status counts them.
    Row("controlCharacters", "a\x01\tb\x02\n", "", true,
        "Text: 1 Zeile, 2 Spalten. 2 Steuerzeichen ausgelassen, die TeX nicht liest.", true);
    Row("empty", "", "", true,
        "Die Zwischenablage enthält keinen Text (etwa ein Bild oder nichts); sie bleibt "
        "unverändert.",
        false);
    Row("image", "\x89PNG\r\n", "", false,
        "Die Zwischenablage enthält keinen Text (etwa ein Bild oder nichts); sie bleibt "
        "unverändert.",
        false);
}

// No modal box may be open after the click. The status is shown in the line and is also given as
// the accessible description under the name "Meldung".
void WindowTest::statusLineAfterEveryClick() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, html);
    QFETCH(bool, hasText);
    QFETCH(QString, status);
    QFETCH(bool, converted);
    ShowAndWait();
    Board.Held = text.toStdString();
    Board.HeldHtml = html.toStdString();
    Board.HasText = hasText;
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(Form->StatusLine1->text(), status);
    QAccessibleInterface* Line = QAccessible::queryAccessibleInterface(Form->StatusLine1);
    QCOMPARE(Line->text(QAccessible::Name), QStringLiteral("Meldung"));
    QCOMPARE(Line->text(QAccessible::Description), status);
    // A refused clipboard keeps its bytes and leaves the code view empty.
    if (!converted) {
        QCOMPARE(QByteArray::fromStdString(Board.Held), text);
        QVERIFY(Form->Memo3->Text().empty());
        return;
    }
    QVERIFY(Board.Held != text.toStdString());
    // The code view must hold exactly what was placed on the clipboard.
    QCOMPARE(QByteArray::fromStdString(Form->Memo3->Text()), QByteArray::fromStdString(Board.Held));

    // The second click finds the code and says so; the view keeps it.
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QCOMPARE(Form->StatusLine1->text(),
             QStringLiteral("Die Zwischenablage enthält schon den LaTeX-Code; sie bleibt "
                            "unverändert."));
    QCOMPARE(QByteArray::fromStdString(Form->Memo3->Text()), QByteArray::fromStdString(Board.Held));
}

// A code longer than the view shows its first part, cut after a line, and
// the status line says so; the clipboard has it all.
void WindowTest::longCodeShowsItsFirstPart() {
    // 60000 rows give a code far longer than the view. QTRY waits up to 20 s for the conversion.
    ShowAndWait();
    std::string Cells;
    for (int I = 0; I < 60000; ++I)
        Cells += "Zeile " + std::to_string(I) + "\tWert\tmehr Text\n";
    Board.Held = Cells;
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QTRY_VERIFY_WITH_TIMEOUT(Board.Held != Cells, 20000);
    const std::string Shown = Form->Memo3->Text();
    // The view holds a prefix of the clipboard code, over 100000 bytes but shorter than the whole,
    // and it ends at a line break.
    QVERIFY(Shown.size() > 100000 && Shown.size() < Board.Held.size());
    QCOMPARE(Board.Held.compare(0, Shown.size(), Shown), 0);
    QCOMPARE(Shown.back(), '\n');
    // The size is shown in MiB with one decimal and a decimal comma. For example, 2621440 bytes
    // gives 2.5, which becomes "2,5 MB".
    QVERIFY2(Form->StatusLine1->text().endsWith(
                 QStringLiteral("Die Ansicht zeigt den Anfang; die Zwischenablage hat alle ") +
                 QString::number(double(Board.Held.size()) / (1 << 20), 'f', 1)
                     .replace(QLatin1Char('.'), QLatin1Char(',')) +
                 QStringLiteral(" MB.")),
             qPrintable(Form->StatusLine1->text()));
}

// A large clipboard converts on the worker: the window repaints meanwhile,
// with a busy cursor, and Escape calls the work off instead of closing the
// window; so does closing it. Either way the clipboard stays as it was.
void WindowTest::largeClipboardConvertsOffTheWindowThread() {
    ShowAndWait();
    const std::string Text = "a\tb\n";
    // 48 << 20 = 50331648 bytes, which is 48,0 MB in the status as the second check below expects.
    const std::string Html = HostileHtmlForms::DeepNestingStrayEnds(std::size_t{48} << 20);
    // Counts the paint events that reach Shape1 and lets every event through.
    struct TPaints : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* E) override {
            Count += E->type() == QEvent::Paint;
            return false;
        }
    } Paints;
    Form->Shape1->installEventFilter(&Paints);
    // The same clipboard is converted twice. The first time the work is called off with Escape,
    // the second time by closing the window.
    for (const bool ByClose : {false, true}) {
        Board.Held = Text;
        Board.HeldHtml = Html;
        QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
        QVERIFY(Form->Converting());
        QCOMPARE(Form->cursor().shape(), Qt::BusyCursor);
        QVERIFY(Form->StatusLine1->text().startsWith(QStringLiteral("Konvertiere 48,0 MB")));

        // A click on a toggle repaints its line at once.
        const int Before = Paints.Count;
        QElapsedTimer Clock;
        Clock.start();
        // While the conversion runs, the toggle's preview line must repaint within 100 ms. The
        // loop gives up after 1 s so that the failure shows the time it took.
        QTest::mouseClick(Form->SpeedButton2, Qt::LeftButton, {}, Centre(Form->SpeedButton2));
        while (Paints.Count == Before && Clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY2(Clock.elapsed() < 100, qPrintable(QString::number(Clock.elapsed())));
        QVERIFY(Form->Converting());

        if (ByClose) {
            QVERIFY(Form->close());
            QVERIFY(!Form->Converting());
            // SpeedButton2 starts off and is clicked once in each of the two passes, so by the
            // time of the close it is off again and is saved as button2=0.
            QVERIFY(ReadFileBytes(IniPath).find("button2=0") != std::string::npos);
        } else {
            // Here Escape calls off the conversion and the window stays visible, unlike Escape
            // with no work running, which closes it.
            QTest::keyClick(Form->SpeedButton2, Qt::Key_Escape);
            QVERIFY(!Form->Converting());
            QVERIFY(Form->isVisible());
            QCOMPARE(Form->StatusLine1->text(),
                     QStringLiteral("Abgebrochen; die Zwischenablage bleibt unverändert."));
            QCOMPARE(Form->cursor().shape(), Qt::ArrowCursor);
        }
        QCOMPARE(Board.Held, Text);
        // Only the size of the 48 MiB HTML is compared.
        QCOMPARE(Board.HeldHtml.size(), Html.size());
        QCoreApplication::processEvents(); // the worker's late end changes nothing
        QCOMPARE(Board.Held, Text);
    }
}

namespace {

// A control of the second part: how the test sets it, how it is seen to be
// set, the line it writes into the settings file, and what it changes in the
// output for the input given.
struct TSideControl {
    // The row name, which is also the name of the test row.
    const char* Name;
    std::function<void(TForm1*)> Set;
    std::function<bool(TForm1*)> IsSet;
    // The settings line expected in the file, with no line break.
    const char* Stored;
    const char* Text;
    const char* Html;
    // The part of the code that must appear only once the control is set.
    const char* InOutput;
};

// Built once and shared by the data function and the test. The lambdas take the form as a
// parameter, so they work on whichever form is current.
const std::vector<TSideControl>& SideControls() {
    static const std::vector<TSideControl> Controls = {
        {"style", [](TForm1* F) { F->ComboBox1->SetItemIndex(1); },
         [](TForm1* F) { return F->ComboBox1->ItemIndex() == 1; }, "stil=booktabs", "a\tb\nc\td\n",
         "", "\\begin{tabular}{cc}\n  a & b\\\\\\midrule\n"},
        {"escape", [](TForm1* F) { F->ComboBox2->SetItemIndex(1); },
         [](TForm1* F) { return F->ComboBox2->ItemIndex() == 1; }, "maskierung=text", "$x$\n", "",
         "  \\$x\\$\\\\"},
        {"longTable", [](TForm1* F) { F->ComboBox3->SetItemIndex(1); },
         [](TForm1* F) { return F->ComboBox3->ItemIndex() == 1; }, "lang=yes", "a\n", "",
         "\\begin{longtable}"},
        {"fit", [](TForm1* F) { F->ComboBox4->SetItemIndex(1); },
         [](TForm1* F) { return F->ComboBox4->ItemIndex() == 1; }, "breite=yes", "a\n", "",
         "\\begin{adjustbox}{max width=\\linewidth}\n\\begin{tabular}"},
        {"label", [](TForm1* F) { QTest::keyClicks(F->Edit2, QStringLiteral("tab:a b")); },
         [](TForm1* F) { return F->Edit2->text() == QStringLiteral("tab:ab"); }, "label=tab:ab",
         "a\n", "", "\\label{tab:ab}"},
        {"sheet", [](TForm1* F) { QTest::mouseClick(F->CheckBox2, Qt::LeftButton); },
         [](TForm1* F) { return F->CheckBox2->isChecked() && !F->RadioGroup1->isEnabled(); },
         "inhalt=3", "Name\tWert\nA\t5\n", "", "{tabular}[h]{l|r}"},
        {"multirow", [](TForm1* F) { QTest::mouseClick(F->CheckBox3, Qt::LeftButton); },
         [](TForm1* F) { return F->CheckBox3->isChecked(); }, "zeilenverbund=1", "x\n",
         "<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
         "\\multirow{2}"},
        {"colors", [](TForm1* F) { QTest::mouseClick(F->CheckBox4, Qt::LeftButton); },
         [](TForm1* F) { return F->CheckBox4->isChecked(); }, "farben=1", "x\n",
         "<table><tr><td bgcolor=\"#FFCC00\">a</td></tr></table>", "\\cellcolor[HTML]{FFCC00}a"},
        {"unicode", [](TForm1* F) { QTest::mouseClick(F->CheckBox5, Qt::LeftButton); },
         [](TForm1* F) { return F->CheckBox5->isChecked(); }, "unicode=keep", "\xCE\xB1\n", "",
         "  \xCE\xB1\\\\"},
    };
    return Controls;
}

} // namespace

// Each control of the second part changes the code, is saved under its key
// and shows the same again at the next start.
void WindowTest::sideControlsReachOutputAndSettings_data() {
    // Rows carry only an index into SideControls(), since the structure itself, with its
    // std::function members, is not stored in the rows.
    QTest::addColumn<int>("index");
    for (std::size_t I = 0; I < SideControls().size(); ++I)
        QTest::newRow(SideControls()[I].Name) << int(I);
}

// The code must lack InOutput before the control is set and contain it afterwards. The control
// must also survive a save and a new start.
void WindowTest::sideControlsReachOutputAndSettings() {
    QFETCH(int, index);
    const TSideControl& C = SideControls()[static_cast<std::size_t>(index)];
    ShowAndWait();
    QVERIFY(!C.IsSet(Form));
    Board.Held = C.Text;
    Board.HeldHtml = C.Html;
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QVERIFY2(Board.Held.find(C.InOutput) == std::string::npos, Board.Held.c_str());

    C.Set(Form);
    QVERIFY(C.IsSet(Form));
    Board.Held = C.Text;
    Board.HeldHtml = C.Html;
    QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton, {}, Centre(Form->SpeedButton1));
    QVERIFY2(Board.Held.find(C.InOutput) != std::string::npos, Board.Held.c_str());

    QVERIFY(Form->close());
    const std::string Saved = ReadFileBytes(IniPath);
    // The key is looked up as a whole line with \n on both sides. A section header always comes
    // first, so the key is never on the first line of the file.
    QVERIFY2(Saved.find(std::string("\n") + C.Stored + "\n") != std::string::npos, Saved.c_str());
    // The form was already closed and saved. A new form on the same file acts as the next start
    // and loads what was saved.
    delete Form;
    Create();
    ShowAndWait();
    QVERIFY(C.IsSet(Form));
}

// After the first showing with no file present, toggles 1 and 4 are down. Per the Drives table
// they drive Shape2 and Shape5, which are the lines drawn black here.
void WindowTest::settingsDefaultsOnFirstStart() {
    ShowAndWait();
    QCOMPARE(Form->RadioGroup1->ItemIndex(), 1);
    QCOMPARE(Form->RadioGroup2->ItemIndex(), 1);
    for (std::size_t I = 0; I < TForm1::RuleToggleCount; ++I) {
        QCOMPARE(Form->RuleToggle(I)->Down(), I == 1 || I == 4);
    }
    QCOMPARE(Form->Shape2->PenColor(), clBlack);
    QCOMPARE(Form->Shape5->PenColor(), clBlack);
    QCOMPARE(Form->Shape1->PenColor(), clGray);
    QCOMPARE(Form->Shape6->PenColor(), clGray);
    QVERIFY(!QFile::exists(QString::fromStdString(IniPath))); // the load creates no file
}

void WindowTest::settingsLoadedAndSaved() {
    // The input has CRLF line ends, a comment, keys in mixed case, spaces around "=", a hex value,
    // values that are not numbers and an unknown section.
    WriteFileBytes(IniPath,
                   "; meine Einstellungen\r\n[Tabelle]\r\nINHALT = -5\r\nausrichtung=0X2\r\n"
                   "Maskierung=PERCENT\r\n"
                   "[rahmen]\r\nbutton2=2\r\nbutton3=kaputt\r\nbutton7=$1\r\n"
                   "button8=-$1\r\n[fremd]\r\nx=y\r\n");
    ShowAndWait();
    // INHALT = -5 is read as ItemIndex -1 and is written back below as inhalt=-1.
    QCOMPARE(Form->RadioGroup1->ItemIndex(), -1);
    QCOMPARE(Form->RadioGroup2->ItemIndex(), 2);
    const bool Expected[TForm1::RuleToggleCount] = {true, true, false, false, true, true, false};
    for (std::size_t I = 0; I < TForm1::RuleToggleCount; ++I)
        QCOMPARE(Form->RuleToggle(I)->Down(), Expected[I]);
    // Shape6 and Shape7 both follow toggle 5, which is read as down.
    QCOMPARE(Form->Shape6->PenColor(), clBlack);
    QCOMPARE(Form->Shape7->PenColor(), clBlack);
    QCOMPARE(Form->GatherOptions().Escape, emPercent);
    QCOMPARE(Form->ComboBox2->ItemIndex(), int(emPercent)); // shown, and written back below

    QTest::mouseClick(Form->SpeedButton5, Qt::LeftButton, {}, Centre(Form->SpeedButton5));
    QVERIFY(Form->close());
    // On saving, key names are written in lower case, values as 0 or 1 or a normalised number, and
    // keys not in the file are added at the end of their own section. The comment, the CRLF line
    // ends and the unknown section are kept.
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(IniPath)),
             QByteArray("; meine Einstellungen\r\n[Tabelle]\r\ninhalt=-1\r\nausrichtung=2\r\n"
                        "maskierung=percent\r\nlang=auto\r\nbreite=auto\r\nunicode=convert\r\n"
                        "zeilenverbund=0\r\nfarben=0\r\nlabel=\r\n"
                        "[rahmen]\r\nbutton2=1\r\nbutton3=1\r\nbutton7=1\r\nbutton8=0\r\n"
                        "button4=0\r\nbutton5=1\r\nbutton6=1\r\nstil=classic\r\n"
                        "[fremd]\r\nx=y\r\n"));
}

// A FIFO blocked the start for good, /dev/zero ran it out of memory; each
// refused file now gives the defaults at once, and the box names it.
void WindowTest::refusedFileNamedAtStart_data() {
    // Kind 0 is a FIFO, kind 1 is a link to /dev/zero, and kind 2 is a file of over 2 << 20 =
    // 2097152 bytes, above the 1 MB limit named in the message.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("why");
    const QString NotRegular = QStringLiteral("da es keine gewöhnliche Datei ist");
    QTest::newRow("fifo") << 0 << NotRegular;
    QTest::newRow("devZero") << 1 << NotRegular;
    QTest::newRow("twoMegabytes") << 2 << QStringLiteral("da es größer als 1 MB ist");
}

void WindowTest::refusedFileNamedAtStart() {
    QFETCH(int, kind);
    QFETCH(QString, why);
    if (kind == 0)
        QCOMPARE(mkfifo(IniPath.c_str(), 0644), 0);
    else if (kind == 1)
        QCOMPARE(symlink("/dev/zero", IniPath.c_str()), 0);
    else
        WriteFileBytes(IniPath, "[rahmen]\nbutton2=1\n" + std::string(2 << 20, ';'));
    // Armed before the first showing, because the box appears while the settings are read.
    TBoxWatcher Box;
    Box.Arm();
    QElapsedTimer Started;
    Started.start();
    ShowAndWait();
    QVERIFY(Box.Seen);
    QVERIFY(Started.elapsed() < 1000);
    QCOMPARE(Box.Text, QString::fromStdString("aus " + IniPath + " kann nicht gelesen werden, ") +
                           why + QStringLiteral("; es gelten die Voreinstellungen."));
    QCOMPARE(Box.Buttons, 1);
    // The defaults apply even for the large file, whose first lines set button2=1. Nothing of it
    // is read.
    QCOMPARE(Form->RadioGroup1->ItemIndex(), 1);
    for (std::size_t I = 0; I < TForm1::RuleToggleCount; ++I)
        QCOMPARE(Form->RuleToggle(I)->Down(), I == 1 || I == 4);
    QCOMPARE(Form->Shape5->PenColor(), clBlack); // the preview lines too
    // Removes the FIFO, link or file before cleanup.
    unlink(IniPath.c_str());
}

void WindowTest::refusedSaveKeepsWindowOpen() {
    // The file is written after the first showing, so the loaded settings are the defaults.
    ShowAndWait();
    WriteFileBytes(IniPath, "[tabelle]\ninhalt=0\n");
    chmod(IniPath.c_str(), 0444);
    TBoxWatcher Box;
    Box.Press = QString::fromStdString(RetrySaveCaption());
    Box.Arm();
    // With the retry caption pressed, close() returns false, the window stays open and the file is
    // as it was written.
    QVERIFY(!Form->close());
    QVERIFY(Box.Seen);
    QCOMPARE(Box.Text,
             QString::fromStdString("nach " + IniPath + " kann nicht geschrieben werden."));
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Captions.size(), 2);
    QVERIFY(Box.Captions.contains(QStringLiteral("Erneut versuchen")));
    QVERIFY(Box.Captions.contains(QStringLiteral("Ohne Speichern schließen")));
    QVERIFY(Form->isVisible());
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(IniPath)),
             QByteArray("[tabelle]\ninhalt=0\n"));

    chmod(IniPath.c_str(), 0644);
    // With write permission back, the next close writes all settings. Default inhalt=1 replaces
    // the inhalt=0 written after the showing.
    QVERIFY(Form->close()); // the whole save again, from "inhalt"
    QVERIFY(ReadFileBytes(IniPath).find("inhalt=1\nausrichtung=1\n") != std::string::npos);
}

// A save that cannot be written (a read-only file here; a read-only home,
// a full disk, no home alike) no longer traps the window: the second
// button closes it, and the file is as it was.
void WindowTest::refusedSaveClosesWithoutSaving() {
    // Written before the showing, so it is loaded. The click then changes a setting, so a
    // successful save would change the file.
    WriteFileBytes(IniPath, "[tabelle]\ninhalt=0\n");
    ShowAndWait();
    chmod(IniPath.c_str(), 0444);
    QTest::mouseClick(Form->SpeedButton2, Qt::LeftButton, {}, Centre(Form->SpeedButton2));
    TBoxWatcher Box;
    Box.Press = QString::fromStdString(CloseUnsavedCaption());
    Box.Arm();
    QVERIFY(Form->close());
    QVERIFY(Box.Seen);
    QVERIFY(!Form->isVisible());
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(IniPath)),
             QByteArray("[tabelle]\ninhalt=0\n"));
}

// Closing a form that was never shown must create no settings file.
void WindowTest::closeBeforeShowingSavesNothing() {
    QVERIFY(Form->close());
    QVERIFY(!QFile::exists(QString::fromStdString(IniPath)));
}

int main(int argc, char** argv) {
    // Must exist before any widget is made. The title set here is the one the error box is checked
    // for ("Quorvel").
    TApplication App(argc, argv);
    App.SetTitle("Quorvel");
    WindowTest Test;
    // qExec runs the private slots, and the command-line arguments can select which test functions
    // run.
    return QTest::qExec(&Test, argc, argv);
}

#include "WindowTest.moc"
