// Inside the layer: every modal run goes through runModal, which tells the
// observer when it starts and ends.
#pragma once

#include "platform/qt/modalobserver.h"

class QDialog;

// Runs the window modally (QDialog::exec) and returns its result.
int runModal(QDialog* window, TModalRun& run);
// Tells the observer of a window shown without a modal run (help).
void notifyModeless(TModalRun& run);
