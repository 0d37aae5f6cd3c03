// Draws the window after a small run and saves it as an image:
//   mervola_screenshot MAIL-FOLDER IMAGE.png
// Used by scripts/screenshot with the offscreen platform. The settings go to
// a temporary folder, so a user's own are never touched.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "tests/qt/ToolWindow.h"


namespace {

// Runs the event loop until done() holds or five seconds have passed.
template <typename Done>
bool WaitFor(Done done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mervola_screenshot MAIL-FOLDER IMAGE.png\n");
        return 2;
    }
    mervola::test::ToolWindow tool(argc, argv);
    mervola::QtWindow& ui = tool.ui;
    mervola::FMain& f = tool.f;
    mervola::test::BoxAnswerer& boxes = tool.boxes;
    const auto warned = [&] {
        for (const auto& b : boxes.seen)
            if (b.window_shown) return true;
        return false;
    };
    if (!WaitFor(warned)) {
        std::fprintf(stderr, "mervola_screenshot: the window never became active\n");
        return 1;
    }
    ui.SetCaption(mervola::Ctl::in_fld_n, argv[1]);
    ui.SetComboIndex(2);
    static_cast<QPushButton*>(ui.Control(mervola::Ctl::start_b))->click();
    if (f.last_run.outcome != mervola::RunOutcome::Completed) {
        std::fprintf(stderr, "mervola_screenshot: the run did not complete\n");
        return 1;
    }
    // The list lays itself out (and shows its scroll bars) from the event loop.
    QDeadlineTimer settle(200);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!ui.Form()->grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "mervola_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
