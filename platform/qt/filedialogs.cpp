// The open and save file dialogs over Qt's own (non-native) file dialog, so
// that they look and behave the same on every desktop.
#include "platform/qt/filedialogs.h"

#include "platform/qt/messagebox.h"
#include "platform/qt/modalrun.h"
#include "platform/qt/qttext.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// The file dialog. Its save mode asks before it takes the name of a file
// that exists, while it is still open, so that No leaves the user in it.
class TFileDialog : public QFileDialog {
  public:
    TFileDialog(const QString& title, const QString& dir) : QFileDialog(nullptr, title, dir) {}

    void accept() override {
        if (acceptMode() == QFileDialog::AcceptSave && !selectedFiles().isEmpty()) {
            const QFileInfo chosen(selectedFiles().first());
            if (chosen.exists() && !chosen.isDir() &&
                showMessageBox(replaceQuestion(fromQt(chosen.filePath())).c_str(), kCaption,
                               TMessageStyle::QuestionYesNo) != IDYES) {
                return;
            }
        }
        QFileDialog::accept();
    }
};

bool runFileDialog(TOpenFileName& ofn, bool save) {
    const QString label = toQt(ofn.filterLabel);
    const QString pattern = toQt(ofn.filterPattern);
    TFileDialog dialog(toQt(ofn.title), toQt(ofn.initialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The replace question is the program's own message box.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!pattern.isEmpty()) {
        dialog.setNameFilter(label.isEmpty()
                                 ? pattern
                                 : label + QStringLiteral(" (") + pattern + QStringLiteral(")"));
    }
    if (ofn.defExt && *ofn.defExt) {
        dialog.setDefaultSuffix(toQt(ofn.defExt));
    }
    // Every dialog starts with an empty file name.
    dialog.selectFile(QString());
    dialog.setWindowModality(Qt::ApplicationModal);

    TModalRun run;
    run.kind = TModalKind::FileDialog;
    run.window = &dialog;
    run.fileDialog.save = save;
    run.fileDialog.title = ofn.title ? ofn.title : "";
    run.fileDialog.filterLabel = ofn.filterLabel ? ofn.filterLabel : "";
    run.fileDialog.filterPattern = ofn.filterPattern ? ofn.filterPattern : "";
    run.fileDialog.filterIndex = ofn.filterIndex;
    run.fileDialog.initialDir = ofn.initialDir ? ofn.initialDir : "";
    run.fileDialog.defaultExtension = ofn.defExt ? ofn.defExt : "";
    run.fileDialog.flags = ofn.flags;

    if (runModal(&dialog, run) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    const QString path = dialog.selectedFiles().first();
    copyToBuffer(fromQt(path), ofn.file, ofn.maxFile);
    copyToBuffer(fromQt(QFileInfo(path).fileName()), ofn.fileTitle, ofn.maxFileTitle);
    return true;
}

} // namespace

bool GetOpenFileName(TOpenFileName& ofn) {
    return runFileDialog(ofn, false);
}

bool GetSaveFileName(TOpenFileName& ofn) {
    return runFileDialog(ofn, true);
}

std::string replaceQuestion(const std::string& path) {
    const std::string name = fromQt(QFileInfo(toQt(path)).fileName());
    return name + " already exists.\nDo you want to replace it?";
}
