// Inside the layer: what a dialog holds besides its template, shared by the
// files that build, run and look up its window and controls.
#pragma once

#include "platform/qt/controlmap.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/dialogwindow.h"
#include "platform/qt/message.h"

#include <QFont>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QMenuBar;
class TControl;
struct TDialogTemplate;

struct TDialogState {
    std::string resourceName;
    // The caption the panel set, in place of the template's.
    std::optional<std::string> caption;
    const TDialogTemplate* tmpl = nullptr;
    QFont font;
    TDialogUnits units;
    std::map<int, std::function<void(TMessage&)>> handlers;
    // The control objects of the panel, attached when the window exists.
    std::vector<TControl*> controls;
    QPointer<TDialogWindow> window;
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    TControlMap widgets;
    std::vector<QButtonGroup*> groups;
    bool created = false;
    bool modal = false;
    int defaultId = 1;
};
