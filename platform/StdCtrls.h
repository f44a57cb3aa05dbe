// The standard controls of the window, as thin Qt widgets. Positions are
// relative to the parent's top-left corner. Texts are UTF-8 bytes.
#pragma once

#include "Bytes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <string>

// Sizes itself to its caption.
class TLabel : public QLabel {
public:
    TLabel(QWidget* Parent, int Left, int Top, const std::string& Caption);
    void SetCaption(const std::string& Caption);
};

class TGroupBox : public QGroupBox {
public:
    TGroupBox(QWidget* Parent, int Left, int Top, int Width, int Height,
              const std::string& Caption);
};

// OnClick runs on every change of the checked state, by mouse, keyboard or code.
class TCheckBox : public QCheckBox {
public:
    TCheckBox(QWidget* Parent, int Left, int Top, int Width, int Height,
              const std::string& Caption);
    std::function<void()> OnClick;
};

// Radio buttons with one parent form a group. Only the checked one is a tab
// stop, and the tab stop moves with the check.
class TRadioButton : public QRadioButton {
public:
    TRadioButton(QWidget* Parent, int Left, int Top, int Width, int Height,
                 const std::string& Caption, bool Checked);
    bool TabStop() const;

private:
    void FollowCheck();
};

class TEdit : public QLineEdit {
public:
    TEdit(QWidget* Parent, int Left, int Top, int Width, int Height);
    std::string Text() const { return ToBytes(text()); }
};

// A tab stop takes the keyboard focus by TAB and by a click; otherwise only by a click.
void SetTabStop(QWidget* Control, bool TabStop);
