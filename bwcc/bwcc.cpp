// The entry point table of the custom-control library and the dialog look.
#include "bwcc/bwccwidgets.h"
#include "platform/qt/customcontrolapi.h"

#include <QFile>
#include <QPalette>
#include <QWidget>

#include <cstring>

namespace bwcc {
QColor face() {
    return QColor(0xD4, 0xD0, 0xC8);
}
QColor light() {
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor shadow() {
    return QColor(0x80, 0x7C, 0x74);
}
QColor recess() {
    return QColor(0xC8, 0xC4, 0xBC);
}
QColor accent() {
    return QColor(0x1E, 0x3C, 0x8C);
}
} // namespace bwcc

namespace {

void styleDialog(QWidget* client) {
    QWidget* window = client->window();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, bwcc::face());
    palette.setColor(QPalette::Button, bwcc::face());
    palette.setColor(QPalette::Light, bwcc::light());
    palette.setColor(QPalette::Midlight, bwcc::face().lighter(110));
    palette.setColor(QPalette::Mid, bwcc::shadow().lighter(130));
    palette.setColor(QPalette::Dark, bwcc::shadow());
    palette.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    // Disabled controls show grey text, as a user expects of a list that
    // waits for its box to be ticked.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, bwcc::shadow());
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    client->setAutoFillBackground(true);
}

QWidget* createControl(const char* className, QWidget* parent, int id, const char* text,
                       unsigned style) {
    if (std::strcmp(className, "BorShade") == 0) {
        return new TShadeFrame(parent, (style & kBwccShadeRaised) != 0);
    }
    if (std::strcmp(className, "BorBtn") == 0) {
        // The picture is the program's bitmap numbered 1000 plus the id,
        // drawn at twice its size for a screen of more pixels than points.
        const QString sharp = QStringLiteral(":/tourbook/bitmaps/%1@2x.png").arg(1000 + id);
        const bool dense = parent->devicePixelRatioF() > 1.0 && QFile::exists(sharp);
        const QPixmap picture(dense ? sharp
                                    : QStringLiteral(":/tourbook/bitmaps/%1.png").arg(1000 + id));
        return new TPictureButton(parent, picture);
    }
    if (std::strcmp(className, "BorRadio") == 0) {
        return new TDiamondRadio(QString::fromUtf8(text ? text : ""), parent);
    }
    return nullptr;
}

const TCustomControlTable table = {kCustomControlsVersion, styleDialog, createControl};

} // namespace

extern "C" __attribute__((visibility("default"))) const TCustomControlTable*
tourbookCustomControls() {
    return &table;
}
