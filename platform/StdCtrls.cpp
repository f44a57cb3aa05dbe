#include "StdCtrls.h"

#include "Forms.h"

void SetTabStop(QWidget* Control, bool TabStop) {
    Control->setFocusPolicy(TabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

TLabel::TLabel(QWidget* Parent, int Left, int Top, const std::string& Caption) : QLabel(Parent) {
    setTextFormat(Qt::PlainText);
    move(Left, Top);
    SetCaption(Caption);
}

void TLabel::SetCaption(const std::string& Caption) {
    setText(FromBytes(Caption));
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
    FollowCheck();
    connect(this, &QRadioButton::toggled, this, [this] { FollowCheck(); });
}

bool TRadioButton::TabStop() const {
    return focusPolicy() & Qt::TabFocus;
}

void TRadioButton::FollowCheck() {
    SetTabStop(this, isChecked());
}

TEdit::TEdit(QWidget* Parent, int Left, int Top, int Width, int Height) : QLineEdit(Parent) {
    setGeometry(Left, Top, Width, Height);
    SetTabStop(this, true);
}
