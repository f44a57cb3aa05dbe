/*
 * Builds the window's controls on Qt widgets, each placed at fixed pixel coordinates given to its
 * constructor, with captions converted from bytes by FromBytes. SetTabStop decides which controls
 * Tab reaches: edits, check boxes, combo boxes, the status line, the code view and, among radio
 * buttons, only the checked one. Check box and combo box changes reach their handler only through
 * Application->Dispatch, and only when one is set.
 */
#include "StdCtrls.h"

#include "Forms.h"

#include <QFontDatabase>

namespace {

constexpr int FixedFontPixels = 11; // as the window font

} // namespace

void SetTabStop(QWidget* Control, bool TabStop) {
    // StrongFocus takes focus by Tab and by click, ClickFocus only by click, so a false TabStop
    // keeps the control clickable but out of the Tab order.
    Control->setFocusPolicy(TabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

TLabel::TLabel(QWidget* Parent, int Left, int Top, const std::string& Caption) : QLabel(Parent) {
    // Plain text, so a caption holding '<' shows as written and is not taken for markup.
    setTextFormat(Qt::PlainText);
    move(Left, Top);
    SetCaption(Caption);
}

void TLabel::SetCaption(const std::string& Caption) {
    setText(FromBytes(Caption));
    // Labels get a position but no size, so each caption change resizes the label to fit its text.
    resize(sizeHint());
}

TGroupBox::TGroupBox(QWidget* Parent, int Left, int Top, int Width, int Height,
                     const std::string& Caption)
    : QGroupBox(FromBytes(Caption), Parent) {
    setGeometry(Left, Top, Width, Height);
}

TCheckBox::TCheckBox(QWidget* Parent, int Left, int Top, int Width, int Height,
                     const std::string& Caption)
    : QCheckBox(FromBytes(Caption), Parent) {
    setGeometry(Left, Top, Width, Height);
    SetTabStop(this, true);
    // toggled fires on setChecked calls as well as on clicks, so code that changes the state also
    // runs OnClick.
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick)
            Application->Dispatch(OnClick);
    });
}

TRadioButton::TRadioButton(QWidget* Parent, int Left, int Top, int Width, int Height,
                           const std::string& Caption, bool Checked)
    : QRadioButton(FromBytes(Caption), Parent) {
    setGeometry(Left, Top, Width, Height);
    setChecked(Checked);
    // Runs here and on every toggle, so only the checked button of a group is a Tab stop.
    FollowCheck();
    connect(this, &QRadioButton::toggled, this, [this] { FollowCheck(); });
}

bool TRadioButton::TabStop() const {
    // True for StrongFocus, false for ClickFocus.
    return focusPolicy() & Qt::TabFocus;
}

void TRadioButton::FollowCheck() {
    SetTabStop(this, isChecked());
}

TEdit::TEdit(QWidget* Parent, int Left, int Top, int Width, int Height) : QLineEdit(Parent) {
    setGeometry(Left, Top, Width, Height);
    SetTabStop(this, true);
}

TComboBox::TComboBox(QWidget* Parent, int Left, int Top, int Width, int Height,
                     const std::vector<std::string>& Items)
    : QComboBox(Parent) {
    setGeometry(Left, Top, Width, Height);
    for (const std::string& Item : Items)
        addItem(FromBytes(Item));
    SetTabStop(this, true);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            Application->Dispatch(OnChange);
    });
}

void TComboBox::SetItemIndex(int Index) {
    // An index outside the items selects the first: with three items, 5 and -1 both give 0.
    setCurrentIndex(Index >= 0 && Index < count() ? Index : 0);
}

TStatusLine::TStatusLine(QWidget* Parent, int Left, int Top, int Width, int Height)
    : QLabel(Parent) {
    setTextFormat(Qt::PlainText);
    setGeometry(Left, Top, Width, Height);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMargin(1);
    // Selectable, so that a screen reader's caret and a copy reach it.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    SetTabStop(this, true);
}

void TStatusLine::SetCaption(const std::string& Caption) {
    setText(FromBytes(Caption));
}

TCodeView::TCodeView(QWidget* Parent, int Left, int Top, int Width, int Height)
    : QPlainTextEdit(Parent) {
    setGeometry(Left, Top, Width, Height);
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves focus instead of being typed, and undo is off because the text changes only
    // through SetText.
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    QFont Fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Fixed.setPixelSize(FixedFontPixels);
    setFont(Fixed);
    SetTabStop(this, true);
}

void TCodeView::SetText(const std::string& Text) {
    setPlainText(FromBytes(Text));
}
