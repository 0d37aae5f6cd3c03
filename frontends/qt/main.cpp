#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <QMessageBox>

#include <cstdlib>
#include <exception>

#include "form/f_main.h"
#include "frontends/qt/QtWindow.h"
#include "frontends/qt/StartUp.h"

namespace {

[[noreturn]] void EndWith(const std::string& what) {
    QMessageBox::critical(nullptr, QString::fromStdString(mervola::kAppTitle),
                          QString::fromStdString(mervola::WithLineBreaks(mervola::UnexpectedErrorText(what))));
    std::exit(mervola::kExitUnexpected);
}

// Every event handler runs inside notify: the last handler is here, so that
// nothing crosses Qt's event loop.
class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            EndWith(e.what());
        } catch (...) {
            EndWith({});
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mervola"));
    QGuiApplication::setDesktopFileName(QStringLiteral("mervola"));
    // The close guard decides when the program ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt's own dialogs (the folder picker) in the desktop's language.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);

    try {
        mervola::QtWindow ui;
        mervola::FMain f(ui);
        mervola::StartUp(ui, f);
        return QApplication::exec();
    } catch (const std::exception& e) {
        EndWith(e.what());
    } catch (...) {
        EndWith({});
    }
}
