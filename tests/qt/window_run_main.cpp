// Times one run of the real Qt window over a mail folder, as a user would
// start it (no size check, report level 0), and prints the seconds from the
// click on start_b to the moment the completion box shows:
//   mervola_window_run MAIL-FOLDER
// Used by bench/run under a virtual display. The settings go to a temporary
// folder, so a user's own are never touched.
#include <QApplication>
#include <QDeadlineTimer>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/qt/ToolWindow.h"


int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mervola_window_run MAIL-FOLDER\n");
        return 2;
    }
    mervola::test::ToolWindow tool(argc, argv);
    mervola::QtWindow& ui = tool.ui;
    mervola::FMain& f = tool.f;
    mervola::test::BoxAnswerer& boxes = tool.boxes;
    QDeadlineTimer shown(5000);
    while (boxes.seen.empty() && !shown.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    ui.SetCaption(mervola::Ctl::in_fld_n, argv[1]);
    ui.SetComboIndex(0);
    ui.Select(mervola::Ctl::s0_o);
    // The clock stops when the completion box appears (the answerer looks for
    // boxes every 5 ms); a Yes/No box (an earlier output folder) is answered Yes.
    std::chrono::steady_clock::time_point end{};
    boxes.answer_box = [&](QMessageBox& box) {
        if (QAbstractButton* yes = box.button(QMessageBox::Yes)) {
            yes->click();
            return;
        }
        end = std::chrono::steady_clock::now();
        box.accept();
    };
    const auto start = std::chrono::steady_clock::now();
    static_cast<QPushButton*>(ui.Control(mervola::Ctl::start_b))->click();
    const double seconds = std::chrono::duration<double>(end - start).count();
    if (f.last_run.outcome != mervola::RunOutcome::Completed) {
        std::fprintf(stderr, "mervola_window_run: the run did not complete\n");
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}
