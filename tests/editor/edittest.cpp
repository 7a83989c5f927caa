// The editor tests' fixture: the records, the main window and the helpers.
#include "edittest.h"

#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "editor/editpanel.h"
#include "platform/qt/qttext.h"
#include "resources/tourbkid.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <sstream>
#include <unistd.h>

// Fields in order: business type, name, two address lines, city, state, ZIP, phone in three parts,
// fax in three parts, contact, music types. State -1 means none. Tests find records by position,
// such as fileLines()[1] for Blue Door, so a new record here shifts their numbers.
const TStrings kEditRecords = {
    "0*Ace Booking*1 Elm St**Dover*2*11111*919*555*0101*919*555*12*Ann Lee*1*",
    "1*Blue Door*2 Oak St*Suite 5*Salem*11*22222*212*555*0102*212*555*0199*Bob Roe*3*",
    "1*Blue Note*3 Pine St**Austin*-1*33333*512*555*0103****Cy Doe*2*",
    "2*Cellar Records*4 Ash St**Casper*50*44444*307*555*0104*307*555*777*Di Fox*65536*",
    "4*Zed Promotions*5 Fir St**Boston*3*55555*617*555*0105*617*555*1*Ed Gray*1*",
};

void TEditTest::SetUp() {
    // A global that outlasts a test, so each test starts it from zero.
    editLockout = 0;
}

// The directory is changed before the window is made, since setting up the window loads the
// database. An empty oldCwd means getcwd failed, and TearDown then does not try to go back.
void TEditTest::open(const TStrings& records) {
    char cwd[4096];
    oldCwd = getcwd(cwd, sizeof cwd) ? cwd : "";
    data = std::make_unique<TDataDir>();
    data->writeDatabase(records);
    ASSERT_EQ(chdir(data->path().c_str()), 0);
    main = std::make_unique<TMainWindow>(nullptr, kMainWindowResource);
    main->Create();
    main->Show();
}

// The window goes first, while its data is still there, and the process leaves the directory
// before the directory object is destroyed. The last two calls clear state kept outside the
// fixture, which the next open() would otherwise inherit. Tests also call this between cases, so
// it must stand being run twice.
void TEditTest::TearDown() {
    main.reset();
    if (!oldCwd.empty()) {
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
    }
    data.reset();
    clearDatabaseChanged();
    forgetDatabaseFile();
}

bool TEditTest::edit(std::function<void(TPanelView&)> script) {
    // Script and answers are handed over before the menu command, because the panel and its
    // message boxes open while that command is still running.
    driver.onPanel("EditPanel", std::move(script));
    for (int a : answers_)
        driver.answerMessage(a);
    // Without this the next edit() would queue the same answers again.
    answers_.clear();
    return driver.runScript([&] { driver.view(*main).menu(CM_ADDITEMTODATABASE); });
}

TStrings TEditTest::listNames() {
    TStrings names;
    for (rec* r = recordList; r; r = r->next)
        names.push_back(r->name);
    return names;
}

// Gives the first match in list order. The record still belongs to recordList, so tests look it up
// anew after each step that may change the list.
rec* TEditTest::findRecord(const std::string& name) {
    for (rec* r = recordList; r; r = r->next) {
        if (name == r->name)
            return r;
    }
    return nullptr;
}

std::string TEditTest::fileBytes() const {
    return data->read("data.tbk");
}

TStrings TEditTest::fileLines() const {
    // Line breaks are not scrambled: split first, then unscramble each line.
    TStrings lines;
    const std::string bytes = fileBytes();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        // A last line without CR LF runs to the end of the bytes. When the file does end in CR LF,
        // start lands on its size and no empty line is added.
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(unscramble(bytes.substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

TEditPanelDlg& editPanel(TPanelView& p) {
    return static_cast<TEditPanelDlg&>(p.dialog());
}

std::string selectedText(TPanelView& p, int id) {
    auto* edit = qobject_cast<QLineEdit*>(p.dialog().controlWidget(id));
    return edit ? fromQt(edit->selectedText()) : std::string();
}

bool focusedIn(TPanelView& p, int id) {
    return p.window()->focusWidget() == p.dialog().controlWidget(id);
}

int caretOf(TPanelView& p, int id) {
    auto* edit = qobject_cast<QLineEdit*>(p.dialog().controlWidget(id));
    // -1 cannot be a caret position, so it marks a control that is not a line edit.
    return edit ? edit->cursorPosition() : -1;
}

std::string buttons(TPanelView& p) {
    std::string s;
    s += p.isEnabled(kEditNextButton) ? 'N' : '-';
    s += p.isEnabled(kEditPrevButton) ? 'P' : '-';
    s += p.isEnabled(kEditDeleteButton) ? 'D' : '-';
    return s;
}

void paste(TPanelView& p, int id, const std::string& text) {
    QApplication::clipboard()->setText(QString::fromUtf8(text));
    p.focus(id);
    QWidget* w = p.dialog().controlWidget(id);
    // The key goes to the widget itself, so the text passes through the field's own paste handling
    // and not through a setter.
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}
