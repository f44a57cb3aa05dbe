// The radio group and the shape of the window, on Qt widgets.
#pragma once

#include "Graphics.h"

#include <QGroupBox>
#include <QRadioButton>
#include <string>
#include <vector>

// A group box of radio buttons in one column. The item index is the checked
// item's position, -1 for none; setting it clamps to -1 .. last item.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(QWidget* Parent, int Left, int Top, int Width, int Height,
                const std::string& Caption, const std::vector<std::string>& Items, int ItemIndex);

    int ItemIndex() const;
    void SetItemIndex(int Index);
    QRadioButton* Button(int Index) const { return Buttons[static_cast<std::size_t>(Index)]; }
    int Count() const { return static_cast<int>(Buttons.size()); }

private:
    void FollowCheck();
    std::vector<QRadioButton*> Buttons;
};

// A rectangle outlined by a pen one logical pixel wide (or as set) just
// inside its bounds, with a clear fill; a change of pen repaints it.
class TShape : public QWidget {
public:
    TShape(QWidget* Parent, int Left, int Top, int Width, int Height);
    TColor PenColor() const { return Pen; }
    void SetPenColor(TColor Color);
    int PenWidth() const { return Width; }
    void SetPenWidth(int PenWidth);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TColor Pen = clGray;
    int Width = 1;
};
