// The standard controls of the window, as thin Qt widgets. Positions are
// relative to the parent's top-left corner. Texts are UTF-8 bytes.
#pragma once

#include "Bytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <functional>
#include <string>
#include <vector>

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

// A drop-down list of fixed items; the item index is the chosen item's
// position. OnChange runs on every change, by mouse, keyboard or code.
class TComboBox : public QComboBox {
public:
    TComboBox(QWidget* Parent, int Left, int Top, int Width, int Height,
              const std::vector<std::string>& Items);
    int ItemIndex() const { return currentIndex(); }
    // Clamps to the items; the first where Index lies outside them.
    void SetItemIndex(int Index);
    std::function<void()> OnChange;
};

// A status line of a few lines that wraps its text and keeps its place and
// size whatever it says.
class TStatusLine : public QLabel {
public:
    TStatusLine(QWidget* Parent, int Left, int Top, int Width, int Height);
    void SetCaption(const std::string& Caption);
};

// Text to read, select and copy, in a fixed-width font, never typed into.
// Large texts stay cheap: no line wrapping and no rich text.
class TCodeView : public QPlainTextEdit {
public:
    TCodeView(QWidget* Parent, int Left, int Top, int Width, int Height);
    void SetText(const std::string& Text);
    std::string Text() const { return ToBytes(toPlainText()); }
};

// A tab stop takes the keyboard focus by TAB and by a click; otherwise only by a click.
void SetTabStop(QWidget* Control, bool TabStop);
