// Inside the layer: the widget of each kind of control in a dialog
// template, wired to send its notifications to the dialog.
#pragma once

class QWidget;
class TDialog;
struct TControlTemplate;
struct TCustomControlTable;

// Builds the widget of one control template as a child of client. With the
// custom-control library's table (null while it is not loaded), frames,
// picture buttons and the radio buttons that ask for it take its look.
QWidget* buildControl(TDialog* dialog, const TControlTemplate& c, QWidget* client,
                      const TCustomControlTable* table);
