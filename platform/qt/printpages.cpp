// The PDF file of a print layout, and the Qt application its fonts need.
#include "platform/qt/printpages.h"

#include "platform/qt/printpagespainter.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <unistd.h>

namespace {

// The PDF's resolution: fine enough that the scaled text and the lines are
// placed to a hundredth of a point.
constexpr int kPdfResolution = 7200;

} // namespace

void ensurePrintApplication() {
    if (QCoreApplication::instance())
        return;
    // A tool has no window: the offscreen platform gives the fonts without
    // a display, whatever the environment names.
    static int argc = 3;
    static char name[] = "tourbook";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Qt's notes (a runtime folder it would like) are no business of a
    // tool's user; its errors still go to standard error.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    // Qt takes the user's locale for everything; numbers read and written
    // by the C library keep their point.
    std::setlocale(LC_NUMERIC, "C");
}

std::unique_ptr<TPagePainter> makeMeasuringPainter() {
    ensurePrintApplication();
    return std::make_unique<TQtPagePainter>(nullptr);
}

bool writePdf(const TPrintLayout& layout, const std::string& path, TFailure* failure) {
    ensurePrintApplication();
    // The pages go to a temporary file beside the target, renamed over it
    // once whole, so that a failed run leaves the old file as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        fail(failure,
             systemFailure("open the temporary file for", path, errno != 0 ? errno : EACCES));
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Tourbook"));
        writer.setTitle(QStringLiteral("Tourbook records"));
        const TPageSize size = layout.pageSize();
        // The page is given upright and turned, so that viewers and
        // printers know it is printed across.
        const bool across = layout.landscape();
        const QSizeF upright =
            across ? QSizeF(size.height, size.width) : QSizeF(size.width, size.height);
        writer.setPageLayout(QPageLayout(QPageSize(upright, QPageSize::Point),
                                         across ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            fail(failure, systemFailure("write", path, EIO));
            return false;
        }
        TQtPagePainter pages(&painter);
        const int count = layout.pageCount();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                writer.newPage();
            layout.drawPage(i, pages);
        }
        painter.end();
    }
    if (!file.commit()) {
        fail(failure, systemFailure("write", path, errno != 0 ? errno : EIO));
        return false;
    }
    return true;
}
