// The open and save file dialogs over Qt's own (non-native) file dialog, so
// that they look and behave the same on every desktop.
#include "platform/qt/filedialogs.h"

#include "platform/qt/messagebox.h"
#include "platform/qt/modalrun.h"
#include "platform/qt/qttext.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

bool runFileDialog(TOpenFileName& ofn, bool save) {
    const QString label = toQt(ofn.filterLabel);
    const QString pattern = toQt(ofn.filterPattern);
    QFileDialog dialog(nullptr, toQt(ofn.title), toQt(ofn.initialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The replace question is the program's own message box, below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!pattern.isEmpty()) {
        dialog.setNameFilter(label.isEmpty() ? pattern : label + QStringLiteral(" (") + pattern +
                                                             QStringLiteral(")"));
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

    for (;;) {
        if (runModal(&dialog, run) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return false;
        }
        const QString path = dialog.selectedFiles().first();
        const std::string chosen = fromQt(path);
        if (save && QFileInfo::exists(path) &&
            showMessageBox(replaceQuestion(chosen).c_str(), ofn.title ? ofn.title : "Tourbook",
                           TMessageStyle::QuestionYesNo) != IDYES) {
            continue; // back to the dialog, the name still typed
        }
        copyToBuffer(chosen, ofn.file, ofn.maxFile);
        copyToBuffer(fromQt(QFileInfo(path).fileName()), ofn.fileTitle, ofn.maxFileTitle);
        return true;
    }
}

} // namespace

bool GetOpenFileName(TOpenFileName& ofn) { return runFileDialog(ofn, false); }

bool GetSaveFileName(TOpenFileName& ofn) { return runFileDialog(ofn, true); }

std::string replaceQuestion(const std::string& path) {
    const std::string name = fromQt(QFileInfo(toQt(path)).fileName());
    return name + " already exists.\nDo you want to replace it?";
}
