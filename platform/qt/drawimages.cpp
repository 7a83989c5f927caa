// Draws the program's pictures: the main window's picture (bitmap 1201), the
// about box's banner (bitmap 1202), each also at twice its size for screens
// of twice the pixels ("1201@2x.png", which the program shows there in
// place of the picture doubled), and the icon in its sizes. The PNG files
// it writes are committed; run it again after changing a picture:
//
//     cmake --build BUILD --target tbdrawimages
//     QT_QPA_PLATFORM=offscreen BUILD/platform/qt/tbdrawimages resources
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Paints the pictures with QPainter and saves them as PNG files in the bitmaps and icons folders
// under the directory given as first argument, or under the current one. mainPicture and banner
// are laid out in fixed logical pixels on a canvas that scale enlarges, and end as 256-colour
// images; icon works in fractions of its size and keeps its transparency. They share the colours
// below and the small drawing helpers. main saves one picture after another and returns 1 if a
// save failed.
const QColor night(0x0B, 0x1A, 0x3A);
const QColor dusk(0x5A, 0x2D, 0x6E);
const QColor glow(0xE0, 0x7A, 0x3A);
const QColor gold(0xF2, 0xC1, 0x4E);
const QColor asphalt(0x34, 0x34, 0x40);

QFont face(int pixels, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels ties the text to the picture's layout, whatever the screen's resolution in
    // dots per inch.
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Stars at fixed places: a small linear congruential sequence.
void stars(QPainter& p, const QRect& area, int count) {
    // The fixed seed puts the stars at the same logical places in each run and at both scales.
    unsigned seed = 20240u;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a sequence repeat in short cycles, so they are shifted out. The
        // remainder stays inside the area: a width of 272 gives offsets 0 to 271. The area must
        // not be empty, as its sides are divisors.
        const int x = area.left() + static_cast<int>((seed >> 8) % area.width());
        seed = seed * 1103515245u + 12345u;
        const int y = area.top() + static_cast<int>((seed >> 8) % area.height());
        // Red and green range from 150 to 249 under a full blue, so the stars are white with a
        // blue tinge.
        const int bright = 150 + static_cast<int>((seed >> 4) % 100);
        p.setPen(QColor(bright, bright, 255));
        p.drawPoint(x, y);
    }
}

// A road from the bottom edge to a vanishing point on the horizon.
void road(QPainter& p, int width, int height, int horizon, int bottomHalfWidth) {
    const double cx = width / 2.0;
    QPainterPath path;
    path.moveTo(cx - 3, horizon);
    path.lineTo(cx + 3, horizon);
    path.lineTo(cx + bottomHalfWidth, height);
    path.lineTo(cx - bottomHalfWidth, height);
    path.closeSubpath();
    p.fillPath(path, asphalt);
    p.setPen(QPen(QColor(0x9A, 0x9A, 0xA8), 1.2));
    p.drawLine(QPointF(cx - 3, horizon), QPointF(cx - bottomHalfWidth, height));
    p.drawLine(QPointF(cx + 3, horizon), QPointF(cx + bottomHalfWidth, height));
    // The centre line in dashes that grow toward the viewer.
    const double depth = height - horizon;
    // A dash runs from t to 1.3 t and the next starts at 1.55 t, so dashes and gaps both lengthen
    // downwards. Starting at 0.08, t takes six values up to about 0.72; the next, about 1.11, ends
    // the loop.
    for (double t = 0.08; t < 1.0; t *= 1.55) {
        const double y0 = horizon + depth * t;
        const double y1 = horizon + depth * std::min(1.0, t * 1.3);
        const double w = 0.6 + 2.6 * t;
        QPainterPath dash;
        dash.moveTo(cx - w / 2, y0);
        dash.lineTo(cx + w / 2, y0);
        // The lower edge is 1.4 w wide against w at the top, which continues the perspective
        // within a dash.
        dash.lineTo(cx + w * 0.7, y1);
        dash.lineTo(cx - w * 0.7, y1);
        dash.closeSubpath();
        p.fillPath(dash, gold);
    }
}

// The half-transparent shadow goes first, two pixels right and down, so that the text covers it.
// The painter keeps the font and colour set here.
void shadowedText(QPainter& p, const QRect& box, const QString& text, const QFont& font,
                  const QColor& colour, int flags = Qt::AlignCenter) {
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 170));
    p.drawText(box.translated(2, 2), flags, text);
    p.setPen(colour);
    p.drawText(box, flags, text);
}

// An image of w x h device-independent pixels at scale, and a painter on it
// that draws in those pixels.
QImage canvas(int w, int h, int scale) {
    // The new image's pixels are undefined, so a caller has to paint its whole surface, as the
    // background fills of mainPicture and banner do.
    QImage image(w * scale, h * scale, QImage::Format_RGB32);
    // With this ratio QPainter takes coordinates in logical pixels: at scale 2 a 272 x 157 picture
    // has 544 x 314 real pixels, but the drawing code stays the same.
    image.setDevicePixelRatio(scale);
    return image;
}

QImage mainPicture(int scale) {
    const int w = 272, h = 157, horizon = 104;
    QImage image = canvas(w, h, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, night);
    sky.setColorAt(0.62, dusk);
    sky.setColorAt(1.0, glow);
    p.fillRect(0, 0, w, horizon, sky);
    // The stars keep to the top 55 rows, above the glow at the horizon.
    stars(p, QRect(0, 0, w, 55), 60);
    QLinearGradient ground(0, horizon, 0, h);
    ground.setColorAt(0.0, QColor(0x2A, 0x1C, 0x2E));
    ground.setColorAt(1.0, QColor(0x12, 0x10, 0x18));
    p.fillRect(0, horizon, w, h - horizon, ground);
    road(p, w, h, horizon, 78);
    // Notes drift over the horizon.
    p.setFont(face(18, false));
    p.setPen(gold);
    // The point is the left end of the text's baseline, not its top left corner.
    p.drawText(QPointF(30, 88), QString(QChar(0x266A)));
    p.drawText(QPointF(226, 80), QString(QChar(0x266B)));
    p.setFont(face(12, false));
    p.drawText(QPointF(58, 70), QString(QChar(0x266A)));
    p.drawText(QPointF(200, 96), QString(QChar(0x266A)));
    QFont title = face(34, true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    shadowedText(p, QRect(0, 12, w, 44), QStringLiteral("TOURBOOK"), title, Qt::white);
    QFont sub = face(9, true);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    shadowedText(p, QRect(0, 54, w, 14), QStringLiteral("THE MUSIC INDUSTRY DATABASE"), sub, gold);
    // The painter must be finished with the image before it is converted.
    p.end();
    // A picture of 256 colours.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
}

QImage banner(int scale) {
    const int w = 210, h = 49;
    QImage image = canvas(w, h, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, w, 0);
    band.setColorAt(0.0, night);
    band.setColorAt(0.7, dusk);
    band.setColorAt(1.0, glow);
    p.fillRect(QRect(0, 0, w, h), band);
    // Ending six rows above the bottom keeps the stars off the gold line, which fills the last
    // four.
    stars(p, QRect(0, 0, w, h - 6), 30);
    p.fillRect(0, h - 4, w, 4, gold);
    p.setFont(face(26, false));
    p.setPen(gold);
    p.drawText(QRect(6, 0, 30, h - 4), Qt::AlignCenter, QString(QChar(0x266B)));
    QFont title = face(25, true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    shadowedText(p, QRect(36, 0, w - 40, h - 4), QStringLiteral("TOURBOOK"), title, Qt::white,
                 Qt::AlignVCenter | Qt::AlignLeft);
    p.end();
    return image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
}

QImage icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels; clearing them makes the area outside the tile transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient sky(0, 0, 0, s);
    sky.setColorAt(0.0, night);
    sky.setColorAt(0.6, dusk);
    sky.setColorAt(1.0, glow);
    QPainterPath rounded;
    rounded.addRoundedRect(tile, s * 0.18, s * 0.18);
    p.fillPath(rounded, sky);
    // The road runs to the image's bottom edge, beyond the tile, so the clip trims it to the
    // rounded shape.
    p.setClipPath(rounded);
    // The road.
    QPainterPath path;
    path.moveTo(s * 0.47, s * 0.55);
    path.lineTo(s * 0.53, s * 0.55);
    path.lineTo(s * 0.86, s);
    path.lineTo(s * 0.14, s);
    path.closeSubpath();
    p.fillPath(path, asphalt);
    // At size 16 the upper dash would be under half a pixel wide, so the small icon goes without
    // dashes.
    if (size >= 24) {
        p.fillRect(QRectF(s * 0.485, s * 0.66, s * 0.03, s * 0.08), gold);
        p.fillRect(QRectF(s * 0.478, s * 0.80, s * 0.044, s * 0.12), gold);
    }
    // The outline is centred on the tile's edge; with the clip still on, its outer half would be
    // cut away.
    p.setClipping(false);
    // An eighth note above the road.
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    const double headW = s * 0.20, headH = s * 0.15;
    const QPointF head(s * 0.42, s * 0.46);
    // The tilt applies to the note's head only; restore() brings back upright coordinates for the
    // stem and flag.
    p.save();
    p.translate(head);
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 0), headW / 2, headH / 2);
    p.restore();
    // This is the stem's right edge, 0.42 of the head's width from its centre. The head reaches
    // 0.5, so the two overlap without a gap.
    const double stemX = head.x() + headW * 0.42;
    // At size 16 the stem would be 0.72 pixels wide; the lower limit makes it 1.
    const double stemW = std::max(1.0, s * 0.045);
    p.drawRect(QRectF(stemX - stemW, s * 0.12, stemW, head.y() - s * 0.12));
    QPainterPath flag;
    flag.moveTo(stemX, s * 0.12);
    // The first curve swings out to the flag's tip and the second returns to the stem lower than
    // the start, which gives the flag its thickness.
    flag.cubicTo(stemX + s * 0.05, s * 0.2, stemX + s * 0.2, s * 0.22, stemX + s * 0.14, s * 0.36);
    flag.cubicTo(stemX + s * 0.14, s * 0.26, stemX + s * 0.04, s * 0.24, stemX, s * 0.22);
    flag.closeSubpath();
    p.drawPath(flag);
    p.setPen(QPen(QColor(255, 255, 255, 90), std::max(1.0, s / 32)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded);
    p.end();
    return image;
}

// The file type follows from the path's suffix. The size printed is in real pixels, so a picture
// at scale 2 shows doubled numbers.
bool save(const QImage& image, const QString& path) {
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and text drawing need the application object, so it comes before the first picture.
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir + QStringLiteral("/bitmaps"));
    QDir().mkpath(dir + QStringLiteral("/icons"));
    bool ok = save(mainPicture(1), dir + QStringLiteral("/bitmaps/1201.png"));
    // save() stands left of && so that it still runs after an earlier failure, while ok stays
    // false.
    ok = save(banner(1), dir + QStringLiteral("/bitmaps/1202.png")) && ok;
    ok = save(mainPicture(2), dir + QStringLiteral("/bitmaps/1201@2x.png")) && ok;
    ok = save(banner(2), dir + QStringLiteral("/bitmaps/1202@2x.png")) && ok;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        ok = save(icon(size), dir + QStringLiteral("/icons/TourbookIcon-%1.png").arg(size)) && ok;
    }
    return ok ? 0 : 1;
}
