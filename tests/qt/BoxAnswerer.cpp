/*
 * Polls every 5 ms for the active modal widget and closes it with simulated input. The timer also
 * fires inside a modal box's own event loop, so Poll can answer while the code that opened the box
 * is still blocked. File dialogs are only counted; message boxes are recorded in seen before they
 * are answered.
 */
#include "tests/qt/BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

namespace mervola::test {

BoxAnswerer::BoxAnswerer(QWidget* form) : form_(form) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

QStringList BoxAnswerer::Texts() const {
    QStringList texts;
    for (const SeenBox& b : seen) texts << b.text;
    return texts;
}

void BoxAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;

    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        ++folder_dialogs;
        if (folder_dialog)
            folder_dialog(*dialog);
        else
            dialog->reject();
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;

    // Copied while the box is still open; after_box later gets this local copy, which stays valid
    // even if seen grows.
    SeenBox b{box->text(),
              box->windowTitle(),
              box->icon(),
              box->standardButtons(),
              box->standardButton(box->defaultButton()),
              box->windowModality() == Qt::ApplicationModal,
              form_->isVisible()};
    seen.push_back(b);
    // This path leaves answers and unexpected untouched.
    if (answer_box) {
        answer_box(*box);
        if (after_box) after_box(b);
        return;
    }
    Answer answer = Answer::Ok;
    // With answers {No, Yes}, a third Yes/No box gets No and unexpected becomes 1.
    if (b.buttons & QMessageBox::Yes) {
        if (answers.empty()) {
            ++unexpected;
            answer = Answer::No;
        } else {
            answer = answers.front();
            answers.pop_front();
        }
    }
    // Enter takes the default button; No has to be clicked.
    if (answer == Answer::No)
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    else
        QTest::keyClick(box, Qt::Key_Return);
    if (after_box) after_box(b);
}

}  // namespace mervola::test
