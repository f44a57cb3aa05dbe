#include "ExtCtrls.h"

#include "Bytes.h"
#include "StdCtrls.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Items share the space below the caption evenly.
constexpr int ItemsTop = 14;
constexpr int ItemsBottomMargin = 4;
constexpr int ItemsLeft = 8;
constexpr int ItemHeight = 17;

} // namespace

TRadioGroup::TRadioGroup(QWidget* Parent, int Left, int Top, int Width, int Height,
                         const std::string& Caption, const std::vector<std::string>& Items,
                         int ItemIndex)
    : QGroupBox(FromBytes(Caption), Parent) {
    setGeometry(Left, Top, Width, Height);
    const int Count = static_cast<int>(Items.size());
    const int Slot = Count > 0 ? (Height - ItemsTop - ItemsBottomMargin) / Count : 0;
    for (int I = 0; I < Count; ++I) {
        auto* Button = new QRadioButton(FromBytes(Items[static_cast<std::size_t>(I)]), this);
        Button->setGeometry(ItemsLeft, ItemsTop + I * Slot + (Slot - ItemHeight) / 2,
                            Width - 2 * ItemsLeft, ItemHeight);
        connect(Button, &QRadioButton::toggled, this, [this] { FollowCheck(); });
        Buttons.push_back(Button);
    }
    SetItemIndex(ItemIndex);
    FollowCheck();
}

int TRadioGroup::ItemIndex() const {
    for (std::size_t I = 0; I < Buttons.size(); ++I)
        if (Buttons[I]->isChecked())
            return static_cast<int>(I);
    return -1;
}

void TRadioGroup::SetItemIndex(int Index) {
    Index = std::clamp(Index, -1, Count() - 1);
    if (Index == ItemIndex())
        return;
    if (Index >= 0) {
        Button(Index)->setChecked(true);
        return;
    }
    // WORKAROUND: Qt's auto-exclusive radio buttons refuse to uncheck the
    // checked one, so exclusivity is lifted for the moment of the change.
    for (QRadioButton* B : Buttons) {
        B->setAutoExclusive(false);
        B->setChecked(false);
        B->setAutoExclusive(true);
    }
}

// The checked item is the group's tab stop; with none checked, the first.
void TRadioGroup::FollowCheck() {
    const int Checked = std::max(ItemIndex(), 0);
    for (int I = 0; I < Count(); ++I)
        SetTabStop(Button(I), I == Checked);
}

TShape::TShape(QWidget* Parent, int Left, int Top, int Width, int Height) : QWidget(Parent) {
    setGeometry(Left, Top, Width, Height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::SetPenColor(TColor Color) {
    if (Color == Pen)
        return;
    Pen = Color;
    update();
}

void TShape::SetPenWidth(int PenWidth) {
    if (PenWidth == Width)
        return;
    Width = PenWidth;
    update();
}

// The pen is one logical pixel wide (unless set wider), inside the bounds, at every scale of the
// screen: the frame between the bounds and the bounds shrunk by a pixel is
// filled, not stroked, so that a shape two pixels thick stays one solid line
// and fractional scales round to whole device pixels without blur.
void TShape::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath Frame;
    Frame.setFillRule(Qt::OddEvenFill);
    Frame.addRect(QRectF(rect()));
    const QRectF Inner = QRectF(rect()).adjusted(Width, Width, -Width, -Width);
    if (Inner.width() > 0 && Inner.height() > 0)
        Frame.addRect(Inner);
    Painter.fillPath(Frame, ToQColor(Pen));
}
