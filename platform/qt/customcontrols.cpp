// Loading the custom-control library at run time.
#include "platform/qt/customcontrols.h"

#include "platform/qt/customcontrolsinternal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

#ifndef TOURBOOK_LIBDIR_RELATIVE
#define TOURBOOK_LIBDIR_RELATIVE "../lib/tourbook"
#endif
#ifndef TOURBOOK_INSTALL_LIBDIR
#define TOURBOOK_INSTALL_LIBDIR ""
#endif

namespace {
// Tries a short list of absolute paths, loads the first library whose entry table passes the
// checks, and keeps library and table together for the whole program. A non-null table is the sign
// that a library is loaded, so a second load returns at once without looking at its path. The
// table's functions live in the library, so callers fetch the table afresh instead of keeping it
// across an unload.
std::unique_ptr<QLibrary> library;
const TCustomControlTable* table = nullptr;
} // namespace

const TCustomControlTable* customControlTable() {
    return table;
}

bool customControlsLoaded() {
    return table != nullptr;
}

QStringList customControlsCandidates() {
    const QString file = QString::fromLatin1(kCustomControlsFile);
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList paths;
    // Only absolute places: the program's directory and its library
    // directory, never the working directory or the loader's search path.
    paths << QDir(appDir).filePath(file)
          << QDir(appDir + QStringLiteral("/") + QStringLiteral(TOURBOOK_LIBDIR_RELATIVE))
                 .filePath(file);
    if (*TOURBOOK_INSTALL_LIBDIR) {
        paths << QDir(QStringLiteral(TOURBOOK_INSTALL_LIBDIR)).filePath(file);
    }
    QStringList unique;
    for (const QString& p : paths) {
        // Cleaning folds "..", so /opt/app/bin/../lib/tourbook and /opt/app/lib/tourbook compare
        // equal and are tried once.
        const QString clean = QDir::cleanPath(p);
        if (QDir::isAbsolutePath(clean) && !unique.contains(clean)) {
            unique << clean;
        }
    }
    return unique;
}

bool loadCustomControlsFrom(const QString& path) {
    if (table) {
        return true;
    }
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isFile()) {
        return false;
    }
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load()) {
        return false;
    }
    auto entry = reinterpret_cast<TCustomControlsEntryPoint>(lib->resolve(kCustomControlsEntry));
    const TCustomControlTable* t = entry ? entry() : nullptr;
    // The order matters: the version is read only from a non-null table, and the function pointers
    // count only once the version matches.
    if (!t || t->version != kCustomControlsVersion || !t->styleDialog || !t->createControl) {
        // Destroying a QLibrary does not unload it, so a rejected library is unloaded by hand.
        lib->unload();
        return false;
    }
    library = std::move(lib);
    table = t;
    return true;
}

bool loadCustomControls() {
    if (table) {
        return true;
    }
    for (const QString& path : customControlsCandidates()) {
        if (loadCustomControlsFrom(path)) {
            return true;
        }
    }
    return false;
}

void unloadCustomControls() {
    // Cleared first, so that nobody can fetch functions whose code is about to go.
    table = nullptr;
    if (library) {
        library->unload();
        library.reset();
    }
}
