// The help window: the program's help document in a text browser of its own.
#include "platform/qt/help.h"

#include "platform/qt/modalrun.h"
#include "platform/qt/qttext.h"
#include "platform/qt/resourceimages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#ifndef TOURBOOK_INSTALL_DATADIR
// An empty default means no such directory: helpDocumentPath skips empty entries.
#define TOURBOOK_INSTALL_DATADIR ""
#endif
#ifndef TOURBOOK_DATADIR_RELATIVE
// Taken relative to the directory of the executable, not the working directory.
#define TOURBOOK_DATADIR_RELATIVE "../share/tourbook"
#endif
#ifndef TOURBOOK_SOURCE_DATADIR
#define TOURBOOK_SOURCE_DATADIR ""
#endif

namespace {

// WinHelp creates the window and then calls showContents, since the constructor loads no document.
// It has no parent and deletes itself on closing, which empties openHelp.
class THelpWindow : public QWidget {
  public:
    explicit THelpWindow(const QString& document) : document_(document) {
        // Closing by Escape, Ctrl+W or the title bar destroys the window through the event loop,
        // so nothing else has to free it.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("helpWindow"));
        setWindowTitle(QStringLiteral("Tourbook Help"));
        setWindowIcon(resourceIcon("TourbookIcon"));
        auto* layout = new QVBoxLayout(this);
        auto* buttons = new QHBoxLayout;
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* back = new QPushButton(QStringLiteral("&Back"), this);
        auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
        auto* find = new QPushButton(QStringLiteral("F&ind"), this);
        auto* print = new QPushButton(QStringLiteral("&Print..."), this);
        back->setObjectName(QStringLiteral("helpBack"));
        forward->setObjectName(QStringLiteral("helpForward"));
        back->setToolTip(QStringLiteral("Back (Alt+Left)"));
        forward->setToolTip(QStringLiteral("Forward (Alt+Right)"));
        find->setToolTip(QStringLiteral("Find (Ctrl+F)"));
        print->setToolTip(QStringLiteral("Print (Ctrl+P)"));
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        buttons->addWidget(find);
        buttons->addWidget(print);
        layout->addLayout(buttons);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName(QStringLiteral("helpBrowser"));
        browser_->setOpenExternalLinks(true);
        layout->addWidget(browser_);
        layout->addLayout(makeFindBar());
        connect(contents, &QPushButton::clicked, this, [this] { showContents(); });
        connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
        connect(find, &QPushButton::clicked, this, [this] { openFindBar(); });
        connect(print, &QPushButton::clicked, this, [this] { printDocument(); });
        // The browser's history drives both buttons. They start disabled by hand below because no
        // signal has come yet.
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        back->setEnabled(false);
        forward->setEnabled(false);
        addShortcuts();
        resize(640, 560);
    }

    // Goes to the top of the document, both in a new window and in one where the reader has moved
    // on. An empty document_ means helpDocumentPath found no file, and a short message takes its
    // place.
    void showContents() {
        if (document_.isEmpty()) {
            browser_->setHtml(QStringLiteral(
                "<h2>Help not found</h2><p>The help document of Tourbook is not installed. "
                "Reinstall Tourbook to get it back.</p>"));
            return;
        }
        browser_->setSource(QUrl::fromLocalFile(document_));
        // findText searches from the cursor, so this also makes the next search begin at the top.
        browser_->moveCursor(QTextCursor::Start);
        browser_->ensureCursorVisible();
    }

    // Shows the find bar with its field ready for the text.
    void openFindBar() {
        findLabel_->show();
        findField_->show();
        findField_->setFocus(Qt::ShortcutFocusReason);
        // With the former text selected, typing replaces it, while Enter searches for it again.
        findField_->selectAll();
    }

    void closeFindBar() {
        findLabel_->hide();
        findField_->hide();
        // Takes away the red of a failed search, so the bar doesn't open with it next time.
        findField_->setStyleSheet(QString());
        browser_->setFocus(Qt::OtherFocusReason);
    }

    // Finds the text of the find bar from the cursor on, going round to the
    // start (or the end) once; true when it is there.
    bool findText(bool backwards) {
        const QString text = findField_->text();
        if (text.isEmpty()) {
            return false;
        }
        const QTextDocument::FindFlags flags =
            backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
        // A hit becomes the browser's selection, and the next search goes on from there. A miss
        // leaves the cursor where it was.
        bool found = browser_->find(text, flags);
        if (!found) {
            // The second try covers the whole document. With the last match selected, a forward
            // search fails, restarts at the top and selects the first match; a lone match is
            // simply found again.
            browser_->moveCursor(backwards ? QTextCursor::End : QTextCursor::Start);
            found = browser_->find(text, flags);
        }
        // A text that is nowhere turns the field red, as browsers do.
        findField_->setStyleSheet(found ? QString()
                                        : QStringLiteral("QLineEdit { background: #f6c6c6; }"));
        return found;
    }

    // The print dialog, to a printer or a PDF file, then the document.
    void printDocument() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("Tourbook Help"));
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("helpPrintDialog"));
        dialog.setWindowTitle(QStringLiteral("Print Tourbook Help"));
        TModalRun run;
        run.kind = TModalKind::Help;
        run.name = "print";
        run.window = &dialog;
        // The printer and the dialog live on the stack, which works because runModal returns only
        // with the dialog's result. Cancelling prints nothing.
        if (runModal(&dialog, run) == QDialog::Accepted) {
            browser_->print(&printer);
        }
    }

  protected:
    // Gets the keys that the focused child, the browser or the find field, leaves unhandled.
    void keyPressEvent(QKeyEvent* event) override {
        // Escape closes the find bar first, then the window.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            if (findField_->isVisible()) {
                closeFindBar();
            } else {
                close();
            }
            return;
        }
        QWidget::keyPressEvent(event);
    }

  private:
    QHBoxLayout* makeFindBar() {
        auto* bar = new QHBoxLayout;
        findLabel_ = new QLabel(QStringLiteral("Find:"), this);
        findField_ = new QLineEdit(this);
        findField_->setObjectName(QStringLiteral("helpFind"));
        findField_->setClearButtonEnabled(true);
        findLabel_->setBuddy(findField_);
        bar->addWidget(findLabel_);
        bar->addWidget(findField_, 1);
        // Hidden explicitly, so that showing the window doesn't show the bar too; openFindBar does
        // that.
        findLabel_->hide();
        findField_->hide();
        // Each letter typed finds from where the last match began.
        connect(findField_, &QLineEdit::textEdited, this, [this] {
            // Dropping the selection back to its start lets a longer text match at the same place.
            // In "tour tourbook", "tou" selects 0 to 3; searching for "tour" from 3 would skip to
            // 5, but from 0 it stays on the first word.
            QTextCursor cursor = browser_->textCursor();
            cursor.setPosition(cursor.selectionStart());
            browser_->setTextCursor(cursor);
            findText(false);
        });
        // Enter keeps the selection, so the search goes on behind the current match.
        connect(findField_, &QLineEdit::returnPressed, this, [this] { findText(false); });
        return bar;
    }

    void addShortcuts() {
        auto add = [this](const QKeySequence& keys, auto action) {
            auto* shortcut = new QShortcut(keys, this);
            // The keys work whichever child of the window has the focus.
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, action);
        };
        add(QKeySequence(QStringLiteral("Ctrl+W")), [this] { close(); });
        add(QKeySequence::Find, [this] { openFindBar(); });
        // The field keeps its text while hidden, so this repeats the last search even after the
        // bar was closed.
        add(QKeySequence::FindNext, [this] { findText(false); });
        add(QKeySequence::FindPrevious, [this] { findText(true); });
        add(QKeySequence(QStringLiteral("Ctrl+P")), [this] { printDocument(); });
        add(QKeySequence(QStringLiteral("Alt+Left")), [this] { browser_->backward(); });
        add(QKeySequence(QStringLiteral("Alt+Right")), [this] { browser_->forward(); });
    }

    QString document_;
    QTextBrowser* browser_;
    QLabel* findLabel_ = nullptr;
    QLineEdit* findField_ = nullptr;
};

// Turns null by itself when the window is destroyed, however it was closed, so WinHelp then builds
// a new one.
QPointer<THelpWindow> openHelp;

} // namespace

QString helpDocumentPath(const char* file) {
    // "TOURBOOK.HLP" gives "tourbook", so the lower-case document is found on file systems that
    // tell case apart. Only the last extension is dropped.
    const QString base = QFileInfo(toQt(file)).completeBaseName().toLower();
    if (base.isEmpty()) {
        return {};
    }
    const QString name = base + QStringLiteral("-help.html");
    const QString appDir = QCoreApplication::applicationDirPath();
    // The order is the priority: the first directory holding the file wins.
    QStringList dirs;
    // Installed beside the program (bin/../share/tourbook), at the install
    // prefix the program was built for, and in a build tree the source's
    // data directory.
    dirs << appDir + QStringLiteral("/") + QStringLiteral(TOURBOOK_DATADIR_RELATIVE)
         << QStringLiteral(TOURBOOK_INSTALL_DATADIR) << appDir
         << QStringLiteral(TOURBOOK_SOURCE_DATADIR);
    for (const QString& dir : dirs) {
        // An empty QDir path would stand for the working directory.
        if (dir.isEmpty()) {
            continue;
        }
        const QFileInfo candidate(QDir(dir).filePath(name));
        if (candidate.isFile()) {
            // Resolves links and "..": with the program in /usr/bin, "/usr/bin/../share/tourbook"
            // becomes "/usr/share/tourbook".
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
    // Any other command opens the window at the contents.
    if (command == HELP_QUIT) {
        if (openHelp) {
            openHelp->close();
            // close() has only scheduled the deletion; deleting now also discards that pending
            // request and sets openHelp to null.
            delete openHelp.data(); // at once, not when the event loop next runs
        }
        notifyModeless(run);
        return true;
    }
    if (!openHelp) {
        // The file counts only here: a window already open keeps the document it was created with.
        openHelp = new THelpWindow(helpDocumentPath(file));
    }
    openHelp->showContents();
    openHelp->show();
    openHelp->raise();
    openHelp->activateWindow();
    // Set only once the window exists; for HELP_QUIT the notification names no window.
    run.window = openHelp;
    notifyModeless(run);
    return true;
}
