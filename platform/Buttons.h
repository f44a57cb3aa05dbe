// The window-less tool button: always drawn with the raised face of a push
// button; mouse only unless made a tab stop, which Space or Enter then clicks. With a group number
// it is a toggle that a click flips; with all-up allowed, a toggle alone in its group is an
// independent on/off switch. Screen readers see a button named by its caption, or by the name it is
// given; a toggle with its state.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>

class TSpeedButton : public QWidget {
public:
    TSpeedButton(QWidget* Parent, int Left, int Top, int Width, int Height);

    std::function<void()> OnClick;

    void SetCaption(const std::string& Caption);
    QString Caption() const { return Text; }
    // The glyph's bottom-left pixel colour is drawn as transparent.
    void SetGlyph(const QPixmap& Glyph);
    const QPixmap& Glyph() const { return Picture; }

    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Down() const { return IsDown; }
    void SetDown(bool Down); // runs no handler

    // Runs the handler without flipping the state, as code does.
    void Click();

    bool DrawnPressed() const { return (Pressed && Over) || IsDown; }

    // Reached by Tab, never by a click, so that a click leaves the focus
    // where the user was typing.
    void SetTabStop(bool TabStop);

protected:
    friend class TSpeedButtonAccessible; // presses it as a click does
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void UserClick();

    QString Text;
    QPixmap Picture;
    bool IsDown = false;
    bool Pressed = false;
    bool Over = false;
};
