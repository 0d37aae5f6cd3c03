#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "form/f_main.h"
#include "frontends/qt/QtWindow.h"
#include "frontends/qt/StartUp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mervola"));
    QGuiApplication::setDesktopFileName(QStringLiteral("mervola"));
    // The close guard decides when the program ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt's own dialogs (the folder picker) in the desktop's language.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);

    mervola::QtWindow ui;
    mervola::FMain f(ui);
    mervola::StartUp(ui, f);
    return QApplication::exec();
}
