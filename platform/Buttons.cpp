/*
 * A flat push button that paints itself from the style's button panel, an optional masked glyph
 * and a caption, and can act as a toggle grouped with its siblings. Mouse releases inside it,
 * unmodified Space, Return or Enter, and a screen reader's press or toggle action all end in
 * UserClick. UserClick flips a toggle through SetDown, then dispatches OnClick through
 * Application. SetDown lifts every other sibling that is down with the same nonzero GroupIndex,
 * and announces each state change to accessibility.
 */
#include "Buttons.h"

#include "Bytes.h"
#include "Forms.h"

#include <QAccessibleWidget>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

// What a screen reader sees: a button named by its caption unless it is
// given a name, and for a toggle, whether it is down.
class TSpeedButtonAccessible : public QAccessibleWidget {
public:
    explicit TSpeedButtonAccessible(TSpeedButton* Button)
        : QAccessibleWidget(Button, QAccessible::Button) {}

    QString text(QAccessible::Text Kind) const override {
        const QString Text = QAccessibleWidget::text(Kind);
        // Only the Name falls back to the trimmed caption, and only where no accessible name was
        // set; other kinds pass through unchanged.
        return Kind == QAccessible::Name && Text.isEmpty() ? Button()->Caption().trimmed() : Text;
    }

    QAccessible::State state() const override {
        QAccessible::State State = QAccessibleWidget::state();
        // GroupIndex 0 marks a plain button, not reported as checkable; a grouped one reports
        // checked and pressed together from Down().
        if (Button()->GroupIndex != 0) {
            State.checkable = true;
            State.checked = State.pressed = Button()->Down();
        }
        return State;
    }

    QStringList actionNames() const override {
        return {Button()->GroupIndex != 0 ? toggleAction() : pressAction()};
    }
    void doAction(const QString& Action) override {
        // Both actions go through UserClick, so a screen reader's action follows the same toggle
        // rule as a mouse click.
        if (Action == pressAction() || Action == toggleAction())
            Button()->UserClick();
    }

private:
    TSpeedButton* Button() const { return static_cast<TSpeedButton*>(widget()); }
};

namespace {

constexpr int GlyphSpacing = 4;

QAccessibleInterface* SpeedButtonAccessible(const QString&, QObject* Object) {
    // Qt asks each installed factory about every accessible object; null for anything else lets
    // the other factories answer.
    auto* Button = dynamic_cast<TSpeedButton*>(Object);
    return Button ? new TSpeedButtonAccessible(Button) : nullptr;
}

void StateChanged(TSpeedButton* Button) {
    QAccessible::State Changed;
    // The event names the flags that changed, not their new values, which readers fetch back
    // through state().
    Changed.checked = Changed.pressed = true;
    QAccessibleStateChangeEvent Event(Button, Changed);
    QAccessible::updateAccessibility(&Event);
}

} // namespace

TSpeedButton::TSpeedButton(QWidget* Parent, int Left, int Top, int Width, int Height)
    : QWidget(Parent) {
    // A function-local static is initialised once, so only the first button constructed installs
    // the factory.
    static const bool Installed = (QAccessible::installFactory(SpeedButtonAccessible), true);
    (void)Installed;
    setGeometry(Left, Top, Width, Height);
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::SetTabStop(bool TabStop) {
    setFocusPolicy(TabStop ? Qt::TabFocus : Qt::NoFocus);
}

void TSpeedButton::SetCaption(const std::string& Caption) {
    Text = FromBytes(Caption);
    update();
}

void TSpeedButton::SetGlyph(const QPixmap& Glyph) {
    Picture = Glyph;
    if (!Picture.isNull()) {
        // The glyph's bottom-left pixel gives its background colour; every pixel of that colour is
        // masked out.
        const QColor Ground = Picture.toImage().pixelColor(0, Picture.height() - 1);
        Picture.setMask(Picture.createMaskFromColor(Ground));
    }
    update();
}

void TSpeedButton::SetDown(bool Down) {
    // Plain buttons never go down, and an unchanged state sends no repaint or accessibility event.
    if (GroupIndex == 0 || Down == IsDown)
        return;
    IsDown = Down;
    update();
    StateChanged(this);
    if (!Down || !parentWidget())
        return;
    // A toggle going down lifts the others of its group.
    for (QObject* Sibling : parentWidget()->children()) {
        auto* Other = dynamic_cast<TSpeedButton*>(Sibling);
        // Siblings are lifted through IsDown directly rather than SetDown, so lifting them starts
        // no further pass over the group.
        if (Other && Other != this && Other->GroupIndex == GroupIndex && Other->IsDown) {
            Other->IsDown = false;
            Other->update();
            StateChanged(Other);
        }
    }
}

void TSpeedButton::Click() {
    if (OnClick)
        Application->Dispatch(OnClick);
}

void TSpeedButton::UserClick() {
    // A toggle that is down goes up only with AllowAllUp; otherwise it stays down and OnClick
    // still runs. With A down in a group of two and AllowAllUp false, clicking A leaves A down and
    // still fires OnClick.
    if (GroupIndex != 0 && (!IsDown || AllowAllUp))
        SetDown(!IsDown);
    Click();
}

void TSpeedButton::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton)
        return;
    // Pressed marks a press begun here; Over says whether the pointer is still inside, for the
    // face drawn while held.
    Pressed = Over = true;
    update();
}

// A double click is a second press: Qt reports press, release, double
// click, release, and each press with its release is one click.
void TSpeedButton::mouseDoubleClickEvent(QMouseEvent* Event) {
    mousePressEvent(Event);
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* Event) {
    if (!Pressed)
        return;
    const bool Inside = rect().contains(Event->position().toPoint());
    // Repaints only when the pointer crosses the edge, not on every move.
    if (Inside != Over) {
        Over = Inside;
        update();
    }
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton || !Pressed)
        return;
    const bool Inside = rect().contains(Event->position().toPoint());
    Pressed = Over = false;
    update();
    // A release outside cancels: the face comes back up but no click happens.
    if (Inside)
        UserClick();
}

void TSpeedButton::keyPressEvent(QKeyEvent* Event) {
    const int Key = Event->key();
    const bool Presses = Key == Qt::Key_Space || Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, masked out so it counts as unmodified; keys with any
    // other modifier go on to QWidget.
    if (Presses && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Repeats are taken and ignored, so a held key clicks once.
        if (!Event->isAutoRepeat())
            UserClick();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    QStyleOptionButton Face;
    Face.initFrom(this);
    Face.rect = rect();
    const bool Sunken = DrawnPressed();
    Face.state |= Sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &Face, &Painter, this);
    if (IsDown) {
        // The lighter, dotted face of a toggle that is down.
        const QColor Light = palette().color(QPalette::Light);
        Painter.fillRect(rect().adjusted(2, 2, -2, -2), QBrush(Light, Qt::Dense4Pattern));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect Focus;
        Focus.initFrom(this);
        Focus.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Focus, &Painter, this);
    }

    // Glyph and caption, centred together; pushed in by a pixel when sunken.
    QFont Font = font();
    const bool StruckOut = Font.strikeOut();
    // WORKAROUND: Qt draws no strike-out line over spaces, and the caption of
    // a horizontal-rule toggle is two spaces; the stroke is drawn below.
    Font.setStrikeOut(false);
    Painter.setFont(Font);
    const QFontMetrics Metrics(Font);
    const int TextWidth = Metrics.horizontalAdvance(Text);
    const int GlyphWidth = Picture.isNull() ? 0 : Picture.width();
    const int Gap = GlyphWidth > 0 && !Text.isEmpty() ? GlyphSpacing : 0;
    const int Shift = Sunken ? 1 : 0;
    // With width 80, a 16-pixel glyph, a 40-pixel caption and the 4-pixel gap, X is (80-16-4-40)/2
    // = 10 and the caption starts at 30.
    int X = (width() - GlyphWidth - Gap - TextWidth) / 2 + Shift;
    if (GlyphWidth > 0) {
        Painter.drawPixmap(X, (height() - Picture.height()) / 2 + Shift, Picture);
        X += GlyphWidth + Gap;
    }
    // Centres the font's full height, then adds the ascent, as drawText places text by its
    // baseline.
    const int Baseline = (height() - Metrics.height()) / 2 + Metrics.ascent() + Shift;
    Painter.setPen(palette().color(QPalette::ButtonText));
    Painter.drawText(X, Baseline, Text);
    if (StruckOut && TextWidth > 0) {
        // strikeOutPos is measured up from the baseline; the stroke is at least one pixel thick.
        const int Y = Baseline - Metrics.strikeOutPos();
        Painter.fillRect(X, Y, TextWidth, std::max(1, Metrics.lineWidth()),
                         palette().color(QPalette::WindowText));
    }
}
