// The application object of the windowed program.
#pragma once

#include "platform/qt/application.h"

class Ttourbook : public TApplication {
  public:
    explicit Ttourbook(const char* name) : TApplication(name) {}
    ~Ttourbook() override;

    // The main window: a TMainWindow without parent on "LogoPanel".
    void InitMainWindow() override;
};
