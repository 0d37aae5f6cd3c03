// Answers the window's modal boxes and its folder dialog the way a user does,
// through the real widgets: a timer looks for the active modal widget.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

#include "form/Window.h"

class QFileDialog;

namespace mervola::test {

struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button;
    bool modal;
    bool window_shown;  // whether f_main was on the screen when the box came
};

class BoxAnswerer {
public:
    explicit BoxAnswerer(QWidget* form);

    // Answers for Yes/No boxes, in order; a Yes/No box beyond them is
    // answered No and counted in unexpected. OK boxes get Enter.
    std::deque<Answer> answers;
    // Called after each box has been answered.
    std::function<void(const SeenBox&)> after_box;
    // Answers every box itself when set (after it is recorded).
    std::function<void(QMessageBox&)> answer_box;
    // Answers a folder dialog; unset, the dialog is cancelled.
    std::function<void(QFileDialog&)> folder_dialog;

    std::vector<SeenBox> seen;
    int unexpected = 0;
    int folder_dialogs = 0;

    // Texts of the boxes seen, in order.
    QStringList Texts() const;

private:
    void Poll();

    QWidget* form_;
    QTimer timer_;
};

}  // namespace mervola::test
