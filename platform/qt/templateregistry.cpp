// The registry of dialog templates and menus. The layer knows no template
// of its own: the program's templates are added at start-up by whoever
// links them (the program, its tests, the benchmarks).
#include "platform/qt/dialogtemplate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The lengths are compared first because a string_view need not end in a null byte; strncasecmp
// then reads exactly n bytes of each. Without that check "Edit" would match a longer name that
// begins with it. Letter case is ignored, so "editpanel" finds "EditPanel".
bool sameName(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    return a.size() == n && ::strncasecmp(a.data(), b, n) == 0;
}

// Ends the process, so callers need no path for a rejected template: addDialog and addMenu reach
// their push_back only with a new name.
[[noreturn]] void duplicate(const char* what, const char* name) {
    std::fprintf(stderr, "Tourbook: the %s template \"%s\" is defined twice\n", what, name);
    std::abort();
}

} // namespace

// The lookup uses the same case-blind match as findDialog, so two names that differ only in case
// count as duplicates. Were both stored, the second could never be found, since the search stops
// at the first match.
void TTemplateRegistry::addDialog(TDialogTemplate dialog) {
    if (findDialog(dialog.name)) {
        duplicate("dialog", dialog.name);
    }
    dialogs_.push_back(std::move(dialog));
}

// Menus are checked only against menus, so a menu and a dialog may share a name.
void TTemplateRegistry::addMenu(TMenuTemplate menu) {
    if (findMenu(menu.name)) {
        duplicate("menu", menu.name);
    }
    menus_.push_back(std::move(menu));
}

// A linear search that hands out a pointer into the registry's own storage, not a copy; the caller
// does not own it. An unknown name gives null.
const TDialogTemplate* TTemplateRegistry::findDialog(std::string_view name) const {
    for (const TDialogTemplate& d : dialogs_) {
        if (sameName(name, d.name)) {
            return &d;
        }
    }
    return nullptr;
}

const TMenuTemplate* TTemplateRegistry::findMenu(std::string_view name) const {
    for (const TMenuTemplate& m : menus_) {
        if (sameName(name, m.name)) {
            return &m;
        }
    }
    return nullptr;
}

const TTemplateRegistry& templates() {
    return templateRegistry();
}

// The registry is built on the first call, so code that adds templates during static
// initialisation finds it ready whatever order the files are initialised in. This is the way to
// write to it; templates() gives the same object read-only.
TTemplateRegistry& templateRegistry() {
    static TTemplateRegistry registry;
    return registry;
}

const TDialogTemplate* findDialogTemplate(std::string_view name) {
    return templates().findDialog(name);
}

const TMenuTemplate* findMenuTemplate(std::string_view name) {
    return templates().findMenu(name);
}
