// The preview window and the print dialog, over Qt's print support.
#include "platform/qt/printdialogs.h"

#include "formats/printlayout.h"
#include "platform/qt/modalrun.h"
#include "platform/qt/printpagespainter.h"
#include "platform/qt/window.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The printer takes the layout's page, the whole sheet addressed from its
// corner: the layout keeps its own margins.
void fitPrinterToLayout(QPrinter& printer, const TPrintLayout& layout) {
    const TPageSize size = layout.pageSize();
    const bool across = layout.landscape();
    // A page size is given upright; a page printed across is turned.
    const QSizeF upright =
        across ? QSizeF(size.height, size.width) : QSizeF(size.width, size.height);
    const QPageSize page(upright, QPageSize::Point, QString(), QPageSize::ExactMatch);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(page, across ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

// Draws the pages from first to last (from 0) on the printer; false when
// the printer cannot be painted on.
bool drawPages(QPrinter& printer, const TPrintLayout& layout, int first, int last) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    TQtPagePainter pages(&painter);
    for (int index = first; index <= last; ++index) {
        if (index > first)
            printer.newPage();
        layout.drawPage(index, pages);
    }
    return painter.end();
}

QWidget* parentWidget(TWindow* parent) {
    return parent ? parent->widget() : nullptr;
}

} // namespace

void previewPages(const TPrintLayout& layout, TWindow* parent) {
    QPrinter printer(QPrinter::HighResolution);
    fitPrinterToLayout(printer, layout);
    QPrintPreviewDialog dialog(&printer, parentWidget(parent));
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    dialog.setWindowModality(Qt::ApplicationModal);
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&layout](QPrinter* target) {
            // The preview's own print button prints from here
            // too, with the range chosen in its print dialog.
            int first = 0;
            int last = layout.pageCount() - 1;
            if (target->printRange() == QPrinter::PageRange && target->fromPage() > 0) {
                first = std::max(first, target->fromPage() - 1);
                last = std::min(last, target->toPage() - 1);
            }
            drawPages(*target, layout, first, last);
        });
    // Most of the screen, to show a whole page large enough to read.
    QWidget* over = parentWidget(parent);
    if (QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen())
        dialog.resize(screen->availableGeometry().size() * 4 / 5);
    TModalRun run;
    run.kind = TModalKind::Print;
    run.name = "preview";
    run.window = &dialog;
    runModal(&dialog, run);
}

int printPages(const TPrintLayout& layout, TWindow* parent, TFailure* failure) {
    QPrinter printer(QPrinter::HighResolution);
    fitPrinterToLayout(printer, layout);
    printer.setDocName(QStringLiteral("Tourbook records"));
    QPrintDialog dialog(&printer, parentWidget(parent));
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(QStringLiteral("Print Records"));
    dialog.setMinMax(1, std::max(1, layout.pageCount()));
    dialog.setWindowModality(Qt::ApplicationModal);
    TModalRun run;
    run.kind = TModalKind::Print;
    run.name = "print";
    run.window = &dialog;
    if (runModal(&dialog, run) != QDialog::Accepted)
        return 0;
    int first = 0;
    int last = layout.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(first, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() - 1);
    }
    if (last < first)
        return 0;
    // The dialog's settings may have turned the page; the layout's is kept.
    fitPrinterToLayout(printer, layout);
    if (!drawPages(printer, layout, first, last)) {
        const std::string where = printer.outputFileName().isEmpty()
                                      ? printer.printerName().toStdString()
                                      : printer.outputFileName().toStdString();
        TFailure why;
        why.step = "print to";
        why.path = where;
        why.detail = "the printer took no pages";
        fail(failure, why);
        return -1;
    }
    return last - first + 1;
}
