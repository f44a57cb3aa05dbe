// Draws the desktop icon, the window icon's gear wheel as vector shapes,
// into the icon theme's files: a PNG at every size the theme asks for and
// the scalable SVG, all from the one drawing below. The gear follows the
// window icon's design (tools/make_gear_xpm.py): eight teeth, a grey body
// outlined in black, a white highlight towards the top left, and a silver
// hub inside a black ring around the hole.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The drawing's own square, as in the 32-pixel window icon.
constexpr double Side = 32;
constexpr double Centre = Side / 2;
constexpr double ToothTip = 15, Body = 11, RingOut = 6.2, RingIn = 4.4, Hole = 2.2;
constexpr double Highlight = 7.4;
constexpr int Teeth = 8;
// Half a tooth's width as an angle: cos(8a) > -0.05 in the pixel design.
const double ToothHalf = (std::acos(-0.05)) / Teeth;
constexpr double Outline = 1.0;

const int Sizes[] = {16, 24, 32, 48, 64, 128, 256};

struct TLayer {
    QPainterPath Shape;
    QColor Fill;
    double Stroke; // the black outline's width, 0 for none
};

QRectF Circle(double Radius) {
    return {Centre - Radius, Centre - Radius, 2 * Radius, 2 * Radius};
}

// The area between two circles; every path here is filled even-odd.
QPainterPath Annulus(double Outer, double Inner) {
    QPainterPath P;
    P.addEllipse(Circle(Outer));
    P.addEllipse(Circle(Inner));
    return P;
}

QPointF At(double Radius, double Angle) {
    return {Centre + Radius * std::cos(Angle), Centre + Radius * std::sin(Angle)};
}

QPainterPath Wheel() {
    const double Pi = std::acos(-1.0);
    QPainterPath P;
    for (int T = 0; T < Teeth; ++T) {
        const double Mid = 2 * Pi * T / Teeth;
        const double Next = 2 * Pi * (T + 1) / Teeth;
        if (T == 0)
            P.moveTo(At(Body, Mid - ToothHalf));
        P.lineTo(At(ToothTip, Mid - ToothHalf));
        P.lineTo(At(ToothTip, Mid + ToothHalf));
        P.lineTo(At(Body, Mid + ToothHalf));
        // The body's rim between this tooth and the next.
        P.arcTo(Circle(Body), -(Mid + ToothHalf) * 180 / Pi,
                -(Next - Mid - 2 * ToothHalf) * 180 / Pi);
    }
    P.closeSubpath();
    return P;
}

// The half of an annulus towards the top left, where the light comes from:
// from the top right round to the bottom left.
QPainterPath TopLeftArc(double Outer, double Inner) {
    QPainterPath P;
    P.arcMoveTo(Circle(Outer), 45);
    P.arcTo(Circle(Outer), 45, 180);
    P.arcTo(Circle(Inner), 225, -180);
    P.closeSubpath();
    return P;
}

std::vector<TLayer> Gear() {
    QPainterPath Outside = Wheel();
    Outside.addEllipse(Circle(Hole));
    return {
        {Outside, QColor(0x80, 0x80, 0x80), Outline},
        {TopLeftArc(Highlight, RingOut), Qt::white, 0},
        {Annulus(RingOut, RingIn), Qt::black, 0},
        {Annulus(RingIn, Hole), QColor(0xC0, 0xC0, 0xC0), Outline / 2},
    };
}

QImage Render(const std::vector<TLayer>& Layers, int Size) {
    QImage Image(Size, Size, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.scale(Size / Side, Size / Side);
    for (const TLayer& L : Layers) {
        Painter.setPen(L.Stroke > 0 ? QPen(Qt::black, L.Stroke) : QPen(Qt::NoPen));
        Painter.setBrush(L.Fill);
        Painter.drawPath(L.Shape);
    }
    return Image;
}

QString Number(double V) {
    return QString::number(V, 'f', 3);
}

// SVG path data of a Qt path: moves, lines and cubic curves.
QString PathData(const QPainterPath& Path) {
    QString D;
    for (int I = 0; I < Path.elementCount(); ++I) {
        const QPainterPath::Element E = Path.elementAt(I);
        switch (E.type) {
        case QPainterPath::MoveToElement:
            if (I > 0)
                D += QStringLiteral("Z");
            D += QStringLiteral("M") + Number(E.x) + QStringLiteral(" ") + Number(E.y);
            break;
        case QPainterPath::LineToElement:
            D += QStringLiteral("L") + Number(E.x) + QStringLiteral(" ") + Number(E.y);
            break;
        case QPainterPath::CurveToElement:
            D += QStringLiteral("C") + Number(E.x) + QStringLiteral(" ") + Number(E.y);
            break;
        case QPainterPath::CurveToDataElement:
            D += QStringLiteral(" ") + Number(E.x) + QStringLiteral(" ") + Number(E.y);
            break;
        }
    }
    return D + QStringLiteral("Z");
}

QString Svg(const std::vector<TLayer>& Layers) {
    QString Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" "
                                  "height=\"32\" viewBox=\"0 0 32 32\">\n");
    for (const TLayer& L : Layers) {
        Text += QStringLiteral("  <path fill=\"") + L.Fill.name() +
                QStringLiteral("\" fill-rule=\"evenodd\"");
        if (L.Stroke > 0)
            Text += QStringLiteral(" stroke=\"#000000\" stroke-width=\"") + Number(L.Stroke) +
                    QStringLiteral("\"");
        Text += QStringLiteral(" d=\"") + PathData(L.Shape) + QStringLiteral("\"/>\n");
    }
    return Text + QStringLiteral("</svg>\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER (writes quorvel-SIZE.png and quorvel.svg)\n",
                     argv[0]);
        return 2;
    }
    const QString Folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/");
    const std::vector<TLayer> Layers = Gear();
    bool Ok = true;
    for (const int Size : Sizes)
        Ok =
            Render(Layers, Size).save(Folder + QStringLiteral("quorvel-%1.png").arg(Size), "PNG") &&
            Ok;
    QFile File(Folder + QStringLiteral("quorvel.svg"));
    Ok = File.open(QIODevice::WriteOnly) && File.write(Svg(Layers).toUtf8()) >= 0 && Ok;
    if (!Ok)
        std::fprintf(stderr, "%s: cannot write the icons\n", argv[0]);
    return Ok ? 0 : 1;
}
