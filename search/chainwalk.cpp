// The threads of the walks of the selected chain.
#include "search/chainwalk.h"

namespace chainwalk {

// Walks the chain once for its marks, which stay for the walks after.
std::vector<const rec*> markChain() {
    TSelectionMarker marker;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        prefetchLink(r);
        marker.add(r);
    }
    marker.keep();
    return selectionMarks();
}

} // namespace chainwalk
