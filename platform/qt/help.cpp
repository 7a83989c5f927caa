// The help window: the program's help document in a text browser of its own.
#include "platform/qt/help.h"

#include "platform/qt/modalrun.h"
#include "platform/qt/qttext.h"
#include "platform/qt/resourceimages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#ifndef TOURBOOK_INSTALL_DATADIR
#define TOURBOOK_INSTALL_DATADIR ""
#endif
#ifndef TOURBOOK_DATADIR_RELATIVE
#define TOURBOOK_DATADIR_RELATIVE "../share/tourbook"
#endif
#ifndef TOURBOOK_SOURCE_DATADIR
#define TOURBOOK_SOURCE_DATADIR ""
#endif

namespace {

class THelpWindow : public QWidget {
  public:
    explicit THelpWindow(const QString& document) : document_(document) {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("helpWindow"));
        setWindowTitle(QStringLiteral("Tourbook Help"));
        setWindowIcon(resourceIcon("TourbookIcon"));
        auto* layout = new QVBoxLayout(this);
        auto* buttons = new QHBoxLayout;
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* back = new QPushButton(QStringLiteral("&Back"), this);
        auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        layout->addLayout(buttons);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName(QStringLiteral("helpBrowser"));
        browser_->setOpenExternalLinks(true);
        layout->addWidget(browser_);
        connect(contents, &QPushButton::clicked, this, [this] { showContents(); });
        connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        back->setEnabled(false);
        forward->setEnabled(false);
        resize(640, 560);
    }

    void showContents() {
        if (document_.isEmpty()) {
            browser_->setHtml(QStringLiteral(
                "<h2>Help not found</h2><p>The help document of Tourbook is not installed. "
                "Reinstall Tourbook to get it back.</p>"));
            return;
        }
        browser_->setSource(QUrl::fromLocalFile(document_));
        browser_->moveCursor(QTextCursor::Start);
        browser_->ensureCursorVisible();
    }

  private:
    QString document_;
    QTextBrowser* browser_;
};

QPointer<THelpWindow> openHelp;

} // namespace

QString helpDocumentPath(const char* file) {
    const QString base = QFileInfo(toQt(file)).completeBaseName().toLower();
    if (base.isEmpty()) {
        return {};
    }
    const QString name = base + QStringLiteral("-help.html");
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList dirs;
    // Installed beside the program (bin/../share/tourbook), at the install
    // prefix the program was built for, and in a build tree the source's
    // data directory.
    dirs << appDir + QStringLiteral("/") + QStringLiteral(TOURBOOK_DATADIR_RELATIVE)
         << QStringLiteral(TOURBOOK_INSTALL_DATADIR) << appDir
         << QStringLiteral(TOURBOOK_SOURCE_DATADIR);
    for (const QString& dir : dirs) {
        if (dir.isEmpty()) {
            continue;
        }
        const QFileInfo candidate(QDir(dir).filePath(name));
        if (candidate.isFile()) {
            return candidate.canonicalFilePath();
        }
    }
    return {};
}

QWidget* helpWindow() {
    return openHelp.data();
}

bool WinHelp(TWindow* owner, const char* file, unsigned command, unsigned long data) {
    (void)owner;
    (void)data;
    TModalRun run;
    run.kind = TModalKind::Help;
    run.name = file ? file : "";
    run.helpCommand = command;
    if (command == HELP_QUIT) {
        if (openHelp) {
            openHelp->close();
            delete openHelp.data(); // at once, not when the event loop next runs
        }
        notifyModeless(run);
        return true;
    }
    if (!openHelp) {
        openHelp = new THelpWindow(helpDocumentPath(file));
    }
    openHelp->showContents();
    openHelp->show();
    openHelp->raise();
    openHelp->activateWindow();
    run.window = openHelp;
    notifyModeless(run);
    return true;
}
