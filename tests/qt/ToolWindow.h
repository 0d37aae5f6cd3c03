// The window of a tool program (the screenshot, the timed run): its settings
// in a temporary folder, so that a user's own are never touched, its boxes
// answered (Yes: an output folder of an earlier run is reused), started as a
// user starts it.
#pragma once

#include <QApplication>

#include <cstdlib>

#include "form/f_main.h"
#include "frontends/qt/QtWindow.h"
#include "frontends/qt/StartUp.h"
#include "tests/qt/BoxAnswerer.h"
#include "tests/support/TempDir.h"

namespace mervola::test {

class ToolWindow {
public:
    ToolWindow(int& argc, char** argv) : settings_(config_), app(argc, argv), f(ui), boxes(ui.Form()) {
        boxes.answers = {Answer::Yes};
        StartUp(ui, f);
    }

private:
    // Points XDG_CONFIG_HOME at the temporary folder before Qt starts.
    struct Settings {
        explicit Settings(const TempDir& dir) { setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1); }
    };
    TempDir config_;
    Settings settings_;

public:
    QApplication app;
    QtWindow ui;
    FMain f;
    BoxAnswerer boxes;
};

}  // namespace mervola::test
