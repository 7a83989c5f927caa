// The shell tests' fixture: the main window on a small data directory.
#include "shelltest.h"

#include "platform/qt/modalobserver.h"
#include "platform/qt/settings.h"

#include <cstdio>
#include <unistd.h>

// Gives the shell tests a main window on a temporary data directory, with sample records and a
// saved search to run on it. SetUp needs the data and the working directory in place before it
// creates the window, and TearDown goes back in the opposite order. TEchoObserver puts itself
// before the panel driver as the one modal observer and hands each run on to it.
const char* const kRecordLines[3] = {
    "1*Blue Room*12 Main St**Springfield*3*12345*615*555*0101****Ann Lee*3*",
    "0*Star Agency*1 Elm St*Suite 2*Nashville*50*37201**555*0102****Bob Ray*16*",
    "3*WXYZ Radio****-1*********65536*",
};

const char* const kEverythingSearch = "0\r\n3\r\n17\r\nc\r\nc\r\nc\r\nc\r\n"
                                      "1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n131071\r\n";
const char* const kEverythingExport = "Blue Room,Ann Lee\r\nStar Agency,Bob Ray\r\nWXYZ Radio,\r\n";

void changeDirectory(const std::string& dir) {
    ASSERT_EQ(chdir(dir.c_str()), 0) << dir;
}

std::string currentDirectory() {
    char buffer[4096];
    // An empty text stands for a failed getcwd.
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

void TShellTest::SetUp() {
    oldCwd = currentDirectory();
    data = std::make_unique<TDataDir>();
    data->writeDatabase({kRecordLines[0], kRecordLines[1], kRecordLines[2]});
    changeDirectory(data->path());
    // Each test starts without recent searches.
    TSettings("Tourbook", "Tourbook").setTexts(TMainWindow::kRecentSearchesKey, {});
    main = std::make_unique<TMainWindow>(nullptr, "LogoPanel");
    main->Create();
}

void TShellTest::TearDown() {
    // The window goes while its data still exists, and the directory is left before it is deleted.
    main.reset();
    changeDirectory(oldCwd);
    data.reset();
}

void TShellTest::command(int id) {
    mainView().menu(id);
}

TEchoObserver::TEchoObserver(TPanelDriver& driver) : driver_(driver) {
    // The driver registers itself when made, so it must be made before this observer and outlive
    // it.
    setModalObserver(this);
}

TEchoObserver::~TEchoObserver() {
    setModalObserver(&driver_);
}

void TEchoObserver::modalStarted(TModalRun& run) {
    if (run.kind == TModalKind::MessageBox) {
        std::string text;
        // A line break becomes a backslash and an "n", which keeps the echo on one line for the
        // pattern that is matched against it.
        for (char c : run.text)
            text += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::fprintf(stderr, "sounds %zu; message \"%s\": %s\n", driver_.sounds().size(),
                     run.caption.c_str(), text.c_str());
        // Written out before the driver answers, since the answer may let the program end the
        // process.
        std::fflush(stderr);
    }
    driver_.modalStarted(run);
}

void TEchoObserver::modalEnded(const TModalRun& run, int result) {
    driver_.modalEnded(run, result);
}
