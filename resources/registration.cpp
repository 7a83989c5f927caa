// Adds the program's templates to the registry once.
#include "resources/registration.h"

#include "platform/qt/dialogtemplate.h"

void registerProgramTemplates() {
    // The initialiser of a local static runs only on the first call, even with several threads. A
    // second run would add the same names again, and the registry aborts on duplicates.
    static const bool registered = [] {
        registerAllTemplates(templateRegistry());
        return true;
    }();
    (void)registered;
}
