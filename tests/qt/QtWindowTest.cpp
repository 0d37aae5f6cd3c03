// The Qt window on the offscreen platform: its layout, its controls, the
// start-up order, runs driven by clicks over real temporary folders, the
// close guard, the stop request during the yield and the settings between
// two starts. Boxes and the folder dialog are answered through the widgets.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "form/FormLayout.h"
#include "form/f_main.h"
#include "form/m_fld_diag.h"
#include "platform/Codepage.h"
#include "platform/System.h"
#include "frontends/qt/QtFonts.h"
#include "frontends/qt/QtWindow.h"
#include "frontends/qt/StartUp.h"
#include "form/FormSettings.h"
#include "tests/qt/BoxAnswerer.h"
#include "tests/support/TempDir.h"

namespace mervola::test {

namespace {

const QString kSettingsBox = QStringLiteral("ＩＮＩファイルが不正です。初期値を設定します。");
const QString kVirusWarning = QStringLiteral(
    "ウイルスが抽出される場合がありますので、\nワクチンが設定された環境で行ってください。");
const QString kStopQuestion = QStringLiteral("処理を中断しますか");
const QString kCompleted = QStringLiteral("完了しました。");

// One start of the program: the window, its handlers and a user answering boxes.
struct Session {
    QtWindow ui;
    FMain f{ui};
    BoxAnswerer boxes{ui.Form()};

    template <typename T = QWidget>
    T* W(Ctl c) const {
        return static_cast<T*>(ui.Control(c));
    }
    template <typename T = QWidget>
    T* Named(const char* name) const {
        return ui.Form()->findChild<T*>(QString::fromUtf8(name));
    }
};

bool WarningSeen(const Session& s) { return s.boxes.Texts().contains(kVirusWarning); }

// Starts as the program does and waits for the warning of the first activation.
bool Start(Session& s) {
    StartUp(s.ui, s.f);
    return QTest::qWaitFor([&] { return WarningSeen(s); }, 5000);
}

void RemoveSettingsFile() { std::filesystem::remove(SettingsFilePath()); }

struct Attachment {
    std::string name;
    QByteArray bytes;
};

// A multipart mail: a text part, then each attachment in base64.
std::string Mail(const std::vector<Attachment>& attachments) {
    std::vector<std::string> lines = {
        "From: sender@example.com",
        "Subject: files",
        "MIME-Version: 1.0",
        "Content-Type: multipart/mixed; boundary=\"b1\"",
        "",
        "--b1",
        "Content-Type: text/plain; charset=us-ascii",
        "",
        "Here they are.",
    };
    for (const Attachment& a : attachments) {
        lines.insert(lines.end(),
                     {"--b1", "Content-Type: application/octet-stream; name=\"" + a.name + "\"",
                      "Content-Transfer-Encoding: base64", ""});
        const QByteArray b64 = a.bytes.toBase64();
        for (qsizetype i = 0; i < b64.size(); i += 76)
            lines.push_back(b64.mid(i, 76).toStdString());
    }
    lines.push_back("--b1--");
    return CrLf(lines);
}

// The lines of the one log file of a run in folder.
QStringList LogLines(const TempDir& folder) {
    for (const std::string& name : folder.Names()) {
        if (name.rfind("抽出結果", 0) != 0) continue;
        QString text = QString::fromStdString(local_text::Decode(folder.Read(name)));
        if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
    return {};
}

QStringList ListItems(const Session& s) {
    QStringList items;
    const auto* list = s.W<QListWidget>(Ctl::kekka_list);
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Clicks where the user does: on the indicator (the centre of the small
// button can miss it).
void ClickOption(QRadioButton* option) {
    QStyleOptionButton opt;
    opt.initFrom(option);
    const QRect indicator =
        option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, option);
    QTest::mouseClick(option, Qt::LeftButton, {}, indicator.center());
}

// A click on a button that waits in the event queue for the next yield.
void PostClick(QWidget* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier));
}

// Runs a function at each paint of a widget.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* widget, std::function<void()> on_paint) : on_paint_(std::move(on_paint)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) on_paint_();
        return false;
    }

private:
    std::function<void()> on_paint_;
};

bool IsSettingsControlsEnabled(const Session& s) {
    for (Ctl c :
         {Ctl::end_b, Ctl::in_fld_b, Ctl::atr_fr, Ctl::sikii_fr, Ctl::rep_lebel_cb, Ctl::mttm_fr})
        if (!s.W(c)->isEnabled()) return false;
    return true;
}

}  // namespace

class QtWindowTest : public QObject {
    Q_OBJECT

private slots:
    void layoutIsBuiltFromTheForm();
    void japaneseTextUsesAJapaneseFont();
    void labelTextsFitTheirBoxes();
    void optionsAreSelectedByTheirButtonsAndCaptions();
    void progressAcceptsValuesBeyondItsRange();
    void messageBoxesShowTextsButtonsIconsAndTitles();
    void firstStartShowsSettingsBoxThenWindowThenWarningOnce();
    void folderChoicePreselectsAndKeepsOnCancel();
    void completeRunDrivenFromTheWindow();
    void closeIsRefusedDuringARunAndAcceptedAfter();
    void endButtonEndsTheProgram();
    void stopClickDuringYieldAnsweredNoThenYes();
    void typedReportLevelSelectsNoEntry();
    void settingsOfOneStartAreRestoredByTheNext();
    void runDisplayIsPaintedAtMostThirtyTimesASecond();
    void underscoresAreDrawnInListAndLabels();
    void longFolderIsElidedInTheMiddleWithItsTip();
    void resultListScrollsCopiesAndShowsFiles();
    void droppedFolderBecomesTheMailFolderWhenIdle();
    void keyboardReachesEveryControlInOrder();
    void extendedModeCheckBox();
    void fileManagerIsAskedOverTheBusThenFolderOpened();
    void resultsAreOpenedFromTheListOrSaidWhyNot();
};

void QtWindowTest::layoutIsBuiltFromTheForm() {
    Session s;
    QWidget* form = s.ui.Form();
    QCOMPARE(form->windowTitle(), QStringLiteral("MervolaVer.1.01"));
    QCOMPARE(form->size(), QSize(447, 472));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowIcon().isNull());

    for (const layout::Control& c : layout::kControls) {
        const QString name = QString::fromUtf8(c.name);
        QWidget* w = s.Named(c.name);
        QVERIFY2(w, c.name);
        QWidget* parent = c.frame ? s.Named(c.frame) : form;
        QVERIFY2(w->parentWidget() == parent, c.name);
        // 15 twips to the pixel; a pixel of rounding either way.
        const QRect g = w->geometry();
        const auto near = [](int px, int twips) { return std::abs(px * 15 - twips) <= 15; };
        QVERIFY2(near(g.x(), c.left) && near(g.y(), c.top), c.name);
        QVERIFY2(near(g.width(), c.width) && near(g.height(), c.height), c.name);
        QVERIFY2(w->isVisibleTo(form), c.name);
        if (c.ctl) QVERIFY2(s.ui.Control(*c.ctl) == w, c.name);

        const QFont font = w->font();
        QCOMPARE(font.family(), QStringLiteral("ＭＳ ゴシック"));
        if (c.kind == layout::Kind::SmallBoldButton) {
            QCOMPARE(font.pointSizeF(), 6.75);
            QVERIFY(font.bold());
        } else {
            QCOMPARE(font.pointSizeF(), 9.0);
            QVERIFY2(!font.bold(), c.name);
        }

        switch (c.kind) {
            case layout::Kind::Label:
            case layout::Kind::OpaqueLabel:
            case layout::Kind::CenteredLabel: {
                auto* label = qobject_cast<QLabel*>(w);
                QVERIFY2(label, c.name);
                // On Linux the mail folder starts at the home folder.
                QCOMPARE(label->text(), c.ctl == Ctl::in_fld_n ? QDir::toNativeSeparators(QDir::homePath())
                                                               : QString::fromUtf8(c.caption));
                const bool opaque = c.kind == layout::Kind::OpaqueLabel;
                QCOMPARE(label->autoFillBackground(), opaque);
                if (opaque) {
                    QCOMPARE(label->backgroundRole(), QPalette::Base);
                    QCOMPARE(label->foregroundRole(), QPalette::Text);
                }
                QCOMPARE(bool(label->alignment() & Qt::AlignHCenter),
                         c.kind == layout::Kind::CenteredLabel);
                break;
            }
            case layout::Kind::Frame:
                QVERIFY2(qobject_cast<QGroupBox*>(w), c.name);
                QVERIFY(qobject_cast<QGroupBox*>(w)->title().isEmpty());
                break;
            case layout::Kind::Option: {
                auto* option = qobject_cast<QRadioButton*>(w);
                QVERIFY2(option, c.name);
                QVERIFY(option->text().isEmpty());
                QCOMPARE(option->isChecked(), c.selected);
                break;
            }
            case layout::Kind::Button:
            case layout::Kind::SmallBoldButton:
                QVERIFY2(qobject_cast<QPushButton*>(w), c.name);
                QCOMPARE(qobject_cast<QPushButton*>(w)->text(), QString::fromUtf8(c.caption));
                break;
            case layout::Kind::Combo: {
                auto* combo = qobject_cast<QComboBox*>(w);
                QVERIFY(combo && combo->isEditable());
                QCOMPARE(combo->count(), 3);
                for (int i = 0; i < 3; ++i)
                    QCOMPARE(combo->itemText(i), QString::fromUtf8(layout::kReportLevels[i]));
                break;
            }
            case layout::Kind::List:
                QVERIFY(qobject_cast<QListWidget*>(w));
                QCOMPARE(qobject_cast<QListWidget*>(w)->count(), 0);
                break;
            case layout::Kind::Progress:
                QVERIFY(qobject_cast<QProgressBar*>(w));
                QCOMPARE(qobject_cast<QProgressBar*>(w)->value(), 0);
                break;
            case layout::Kind::Check: {
                auto* box = qobject_cast<QCheckBox*>(w);
                QVERIFY2(box, c.name);
                QCOMPARE(box->text(), QString::fromUtf8(c.caption));
                QCOMPARE(box->isChecked(), c.selected);
                QVERIFY(!box->toolTip().isEmpty());
                break;
            }
        }
    }
    // No control beyond the table's.
    qsizetype widgets = 0;
    for (QWidget* parent : {form, s.Named("atr_fr"), s.Named("mttm_fr"), s.Named("sikii_fr")})
        widgets += parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    QCOMPARE(widgets, qsizetype(layout::kControls.size()));
}

void QtWindowTest::japaneseTextUsesAJapaneseFont() {
    // Without a Japanese font the labels would show boxes and nothing else
    // would fail: every glyph of a Japanese label must come from one.
    Session s;
    for (const char* name : {"in_fld_l", "comment_l", "fchk_l", "mt_l"}) {
        auto* label = s.Named<QLabel>(name);
        QTextLayout text(label->text(), label->font());
        text.beginLayout();
        text.createLine();
        text.endLayout();
        const QList<QGlyphRun> runs = text.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun& run : runs) {
            const QString family = run.rawFont().familyName();
            QVERIFY2(JapaneseGothicFamilies().contains(family, Qt::CaseInsensitive),
                     qPrintable(family));
            for (quint32 glyph : run.glyphIndexes()) QVERIFY2(glyph != 0, name);
        }
    }
}

void QtWindowTest::labelTextsFitTheirBoxes() {
    // With the font that stands in for the form's, no text is cut: a
    // one-line label holds its text on one line, a taller one its lines.
    Session s;
    for (const layout::Control& c : layout::kControls) {
        auto* label = qobject_cast<QLabel*>(s.Named(c.name));
        if (!label || label->text().isEmpty()) continue;
        const QFontMetrics metrics(label->font());
        const QRect box = label->contentsRect();
        if (label->wordWrap()) {
            const QRect used =
                metrics.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft, label->text());
            // The stand-in's lines are 13 px, the form font's 12: two lines
            // overrun a 25 px label by a pixel of descent, below the ink.
            QVERIFY2(used.height() <= box.height() + 1, c.name);
        } else {
            QVERIFY2(metrics.horizontalAdvance(label->text()) <= box.width(), c.name);
            QVERIFY2(metrics.height() <= box.height(), c.name);
        }
    }
    // The mail folder stays on its one line however long it is.
    QVERIFY(!s.Named<QLabel>("in_fld_n")->wordWrap());
    QVERIFY(s.Named<QLabel>("comment_l")->wordWrap());
}

void QtWindowTest::optionsAreSelectedByTheirButtonsAndCaptions() {
    Session s;
    s.ui.Form()->show();
    // The label beside an option carries its text and selects it.
    const struct {
        const char* caption;
        Ctl option, other;
    } captions[] = {{"txt_l", Ctl::txt_o, Ctl::eml_o}, {"tm_l", Ctl::tm_o, Ctl::mt_o},
                    {"s70_l", Ctl::s70_o, Ctl::s50_o}, {"s0_l", Ctl::s0_o, Ctl::s70_o}};
    for (const auto& c : captions) {
        QTest::mouseClick(s.Named(c.caption), Qt::LeftButton);
        QVERIFY2(s.ui.Selected(c.option), c.caption);
        QVERIFY2(!s.ui.Selected(c.other), c.caption);
    }
    // The labels outside a frame select nothing.
    QTest::mouseClick(s.Named("atr_l"), Qt::LeftButton);
    QVERIFY(s.ui.Selected(Ctl::txt_o));
    s.ui.Select(Ctl::eml_o);
    s.ui.Select(Ctl::mt_o);
    s.ui.Select(Ctl::s50_o);

    ClickOption(s.W<QRadioButton>(Ctl::txt_o));
    QVERIFY(s.ui.Selected(Ctl::txt_o));
    QVERIFY(!s.ui.Selected(Ctl::eml_o));
    QVERIFY(!s.ui.Selected(Ctl::alm_o));
    // Each frame is a group of its own.
    QVERIFY(s.ui.Selected(Ctl::mt_o));
    QVERIFY(s.ui.Selected(Ctl::s50_o));

    s.ui.Select(Ctl::s0_o);
    QVERIFY(s.ui.Selected(Ctl::s0_o));
    QVERIFY(!s.ui.Selected(Ctl::s50_o));

    // A disabled frame keeps its options from the user.
    s.ui.SetEnabled(Ctl::atr_fr, false);
    ClickOption(s.W<QRadioButton>(Ctl::alm_o));
    QTest::mouseClick(s.Named("alm_l"), Qt::LeftButton);
    QVERIFY(s.ui.Selected(Ctl::txt_o));
    QVERIFY(!s.ui.Enabled(Ctl::atr_fr));
    s.ui.SetEnabled(Ctl::atr_fr, true);
    ClickOption(s.W<QRadioButton>(Ctl::alm_o));
    QVERIFY(s.ui.Selected(Ctl::alm_o));
}

void QtWindowTest::progressAcceptsValuesBeyondItsRange() {
    Session s;
    auto* bar = s.W<QProgressBar>(Ctl::ProgressBar1);
    const auto share = [bar] {
        return double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum());
    };
    // The bar may show a change a few milliseconds later, never not at all.
    s.ui.SetProgressMax(4);
    s.ui.SetProgressMin(0);
    s.ui.SetProgressValue(1);
    QTRY_COMPARE(share(), 0.25);
    // More mail files taken up than counted: the bar shows full.
    s.ui.SetProgressValue(7);
    QTRY_COMPARE(share(), 1.0);
    // A new range keeps the value and shows it anew.
    s.ui.SetProgressMax(14);
    QTRY_COMPARE(share(), 0.5);
    s.ui.SetProgressValue(4);
    QTRY_VERIFY(std::abs(share() - 4.0 / 14) < 1e-3);
}

void QtWindowTest::messageBoxesShowTextsButtonsIconsAndTitles() {
    struct Case {
        std::string text;
        Buttons buttons;
        Icon icon;
        std::string title;
        Answer answer;
        QString shown;
    };
    const Case cases[] = {
        {"すでに同名の出力フォルダがあります。\rフォルダ内のファイルは上書されます。",
         Buttons::YesNo, Icon::None, kAppTitle, Answer::No,
         QStringLiteral(
             "すでに同名の出力フォルダがあります。\nフォルダ内のファイルは上書されます。")},
        {"処理を中断しますか", Buttons::YesNo, Icon::None, kAppTitle, Answer::Yes, kStopQuestion},
        {"完了しました。", Buttons::Ok, Icon::Information, kCompletionTitle, Answer::Ok,
         kCompleted},
        {"<b>c:\\a&b</b>", Buttons::Ok, Icon::None, kAppTitle, Answer::Ok,
         QStringLiteral("<b>c:\\a&b</b>")},
    };
    Session s;  // not shown: its activation would bring the warning
    for (const Case& c : cases) {
        if (c.buttons == Buttons::YesNo) s.boxes.answers.push_back(c.answer);
        QCOMPARE(s.ui.MessageBox(c.text, c.buttons, c.icon, c.title), c.answer);
        const SeenBox& b = s.boxes.seen.back();
        QCOMPARE(b.text, c.shown);
        QCOMPARE(b.title, Text(c.title));
        QVERIFY(b.modal);
        QCOMPARE(b.icon,
                 c.icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon);
        if (c.buttons == Buttons::YesNo) {
            QCOMPARE(b.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(b.default_button, QMessageBox::Yes);
        } else {
            QCOMPARE(b.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(b.default_button, QMessageBox::Ok);
        }
    }
    QCOMPARE(s.boxes.seen.size(), std::size(cases));
    QCOMPARE(s.boxes.seen[2].title, QString(14, QChar(0x3000)));
}

void QtWindowTest::firstStartShowsSettingsBoxThenWindowThenWarningOnce() {
    RemoveSettingsFile();
    Session s;
    QVERIFY(Start(s));
    QCOMPARE(s.boxes.Texts(), QStringList({kSettingsBox, kVirusWarning}));
    QVERIFY(!s.boxes.seen[0].window_shown);
    QVERIFY(s.boxes.seen[1].window_shown);
    QCOMPARE(s.boxes.seen[1].title, QStringLiteral("Mervola"));
    QCOMPARE(s.boxes.seen[1].icon, QMessageBox::NoIcon);

    // The window's initial values; the mail folder is the home folder.
    QCOMPARE(s.ui.Caption(Ctl::in_fld_n), QDir::homePath().toStdString());
    QVERIFY(s.ui.Selected(Ctl::eml_o));
    QVERIFY(s.ui.Selected(Ctl::mt_o));
    QVERIFY(s.ui.Selected(Ctl::s50_o));
    QCOMPARE(s.ui.ComboIndex(), 1);
    QCOMPARE(s.W<QComboBox>(Ctl::rep_lebel_cb)->currentText(),
             QStringLiteral("重要なエラーのみ報告"));

    // Closing the folder dialog or a box, or another window becoming active
    // in between, shows no second warning.
    QTest::mouseClick(s.W(Ctl::in_fld_b), Qt::LeftButton);
    QCOMPARE(s.boxes.folder_dialogs, 1);
    s.ui.MessageBox("x", Buttons::Ok, Icon::None, kAppTitle);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    s.ui.Form()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.ui.Form()));
    QTest::qWait(50);
    QCOMPARE(s.boxes.Texts(), QStringList({kSettingsBox, kVirusWarning, QStringLiteral("x")}));
}

void QtWindowTest::folderChoicePreselectsAndKeepsOnCancel() {
    TempDir root;
    root.Write("メール/sub/a.eml", "x");
    const QString mail = Text(root.Join("メール"));
    Session s;
    s.ui.Form()->show();

    QString title, opened;
    bool folders_only = false, modal = false;
    QString choice;  // empty: cancel
    s.boxes.folder_dialog = [&](QFileDialog& d) {
        title = d.windowTitle();
        opened = d.directory().absolutePath();
        folders_only =
            d.fileMode() == QFileDialog::Directory && d.testOption(QFileDialog::ShowDirsOnly);
        modal = d.windowModality() == Qt::ApplicationModal;
        if (choice.isEmpty()) {
            d.reject();
            return;
        }
        d.setDirectory(choice);
        static_cast<QDialog&>(d).accept();  // the Choose button
    };
    const auto click = [&] { QTest::mouseClick(s.W(Ctl::in_fld_b), Qt::LeftButton); };

    // The current mail folder is where the dialog opens; a cancel keeps it.
    s.ui.SetCaption(Ctl::in_fld_n, mail.toStdString());
    click();
    QCOMPARE(title, QStringLiteral("メールフォルダ指定"));
    QVERIFY(folders_only);
    QVERIFY(modal);
    QCOMPARE(opened, mail);
    QCOMPARE(Text(s.ui.Caption(Ctl::in_fld_n)), mail);

    // A chosen folder comes back without a trailing separator, a root with its own.
    const struct {
        QString chosen;
        QString expected;
    } choices[] = {
        {mail + "/sub/", mail + "/sub"},
        {QStringLiteral("/"), QStringLiteral("/")},
    };
    for (const auto& c : choices) {
        choice = c.chosen;
        click();
        QCOMPARE(Text(s.ui.Caption(Ctl::in_fld_n)), c.expected);
    }

    // A text that names no folder leaves the dialog where it starts by itself.
    s.ui.SetCaption(Ctl::in_fld_n, "c:\\");
    choice.clear();
    click();
    QVERIFY(!opened.contains(QStringLiteral("c:")));
    QCOMPARE(s.ui.Caption(Ctl::in_fld_n), std::string("c:\\"));
    QCOMPARE(s.boxes.folder_dialogs, 4);
}

void QtWindowTest::completeRunDrivenFromTheWindow() {
    TempDir mails;
    mails.Write("a.eml", Mail({{"one.txt", "first attachment\r\n"},
                               {"two.bin", QByteArray("\x00\x01\xfe\xff", 4)}}));
    mails.Write("b.eml", Mail({{"three.txt", "third"}}));
    mails.Write("c.eml", Mail({{"four.txt", "4"}, {"five.txt", "5"}}));
    mails.Write("notes.txt", "not a mail");
    Session s;
    QVERIFY(Start(s));
    const std::size_t boxes_before = s.boxes.seen.size();

    s.ui.SetCaption(Ctl::in_fld_n, mails.Path());
    s.W<QComboBox>(Ctl::rep_lebel_cb)->setCurrentIndex(2);

    // What each repaint shows while the run keeps the thread busy.
    QStringList statuses;
    std::set<int> bar_values, list_counts;
    std::vector<bool> locked_at_paint;
    auto* bar = s.W<QProgressBar>(Ctl::ProgressBar1);
    auto* list = s.W<QListWidget>(Ctl::kekka_list);
    PaintWatcher status_paints(s.W(Ctl::status_l), [&] {
        statuses << s.W<QLabel>(Ctl::status_l)->text();
        locked_at_paint.push_back(!s.W(Ctl::end_b)->isEnabled());
    });
    PaintWatcher bar_paints(bar, [&] { bar_values.insert(bar->value()); });
    PaintWatcher list_paints(list->viewport(), [&] { list_counts.insert(list->count()); });

    QTest::mouseClick(s.W(Ctl::start_b), Qt::LeftButton);
    QCOMPARE(s.f.last_run.outcome, RunOutcome::Completed);

    // The one box of the run: the completion box.
    QCOMPARE(s.boxes.seen.size(), boxes_before + 1);
    const SeenBox& done = s.boxes.seen.back();
    QCOMPARE(done.text, kCompleted);
    QCOMPARE(done.icon, QMessageBox::Information);
    QCOMPARE(done.title, QString(14, QChar(0x3000)));

    // Every message of the run is in the log and, at level 2, in the list.
    const QStringList items = ListItems(s);
    const QString summary = QStringLiteral("対象ファイル3個から5個のファイルを抽出しました");
    QCOMPARE(items.last(), summary);
    for (const QString& ok :
         {QStringLiteral("->[one.txt]->ok!"), QStringLiteral("->[two.bin]->ok!"),
          QStringLiteral("->[three.txt]->ok!")})
        QCOMPARE(items.filter(ok).size(), 1);
    QStringList expected_log = {"メールフォルダ(" + Text(mails.Path()) + ")->出力フォルダ(" +
                                    Text(mails.Join("outemlMT")) + ")",
                                QStringLiteral("＜抽出開始＞")};
    expected_log << items.mid(0, items.size() - 1) << QStringLiteral("＜抽出終了＞") << summary
                 << QStringLiteral("＜チェック開始(50%)＞")
                 << QStringLiteral("＜チェック終了(50%)＞");
    QCOMPARE(LogLines(mails), expected_log);

    QCOMPARE(QByteArray::fromStdString(mails.Read("outemlMT/a_one.txt")),
             QByteArray("first attachment\r\n"));
    QCOMPARE(QByteArray::fromStdString(mails.Read("outemlMT/a_two.bin")),
             QByteArray("\x00\x01\xfe\xff", 4));
    QCOMPARE(QByteArray::fromStdString(mails.Read("outemlMT/b_three.txt")), QByteArray("third"));

    // The window after the run.
    QCOMPARE(s.W<QLabel>(Ctl::status_l)->text(), QStringLiteral("完了"));
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(s.W<QPushButton>(Ctl::start_b)->text(), QStringLiteral("抽出開始"));
    QVERIFY(s.W(Ctl::start_b)->isEnabled());
    QVERIFY(IsSettingsControlsEnabled(s));

    // The run was shown while it went, locked, and the list shows every line.
    QVERIFY(!statuses.isEmpty());
    QVERIFY(std::find(locked_at_paint.begin(), locked_at_paint.end(), true) !=
            locked_at_paint.end());
    QVERIFY(bar_values.count(bar->maximum()));
    QVERIFY(list_counts.count(int(items.size())));
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
}

void QtWindowTest::closeIsRefusedDuringARunAndAcceptedAfter() {
    TempDir mails;
    mails.Write("a.eml", Mail({{"one.txt", "1"}}));
    mails.Write("b.eml", Mail({{"two.txt", "2"}}));
    Session s;
    QVERIFY(Start(s));
    s.ui.SetCaption(Ctl::in_fld_n, mails.Path());

    // Queued together: the click starts the run, and the window manager's
    // close request waits for the first yield.
    // The close asks the run to stop, as 中止 does; No goes on.
    s.boxes.answers = {Answer::No};
    PostClick(s.W(Ctl::start_b));
    QCoreApplication::postEvent(s.ui.Form()->windowHandle(), new QCloseEvent);
    QVERIFY(QTest::qWaitFor([&] { return s.f.last_run.outcome != RunOutcome::None; }, 10000));
    QCOMPARE(s.f.last_run.outcome, RunOutcome::Completed);
    QVERIFY(s.boxes.Texts().contains(kStopQuestion));
    QCOMPARE(s.boxes.unexpected, 0);
    QCOMPARE(s.boxes.Texts().last(), kCompleted);
    QVERIFY(s.ui.Form()->isVisible());
    QVERIFY(!s.ui.QuitRequested());
    QCOMPARE(LogLines(mails).filter(QStringLiteral("ok!")).size(), 2);

    // Idle again: the same request ends the program.
    QCloseEvent close;
    QCoreApplication::sendEvent(s.ui.Form()->windowHandle(), &close);
    QVERIFY(s.ui.QuitRequested());
    QVERIFY(!s.ui.Form()->isVisible());
}

void QtWindowTest::endButtonEndsTheProgram() {
    Session s;
    QVERIFY(Start(s));
    const std::size_t boxes = s.boxes.seen.size();
    QTest::mouseClick(s.W(Ctl::end_b), Qt::LeftButton);
    QVERIFY(s.ui.QuitRequested());
    QVERIFY(!s.ui.Form()->isVisible());
    QCOMPARE(s.boxes.seen.size(), boxes);
}

void QtWindowTest::stopClickDuringYieldAnsweredNoThenYes() {
    TempDir mails;
    for (const char* m : {"a", "b", "c"})
        mails.Write(std::string(m) + ".eml", Mail({{std::string(m) + ".txt", m}}));
    Session s;
    QVERIFY(Start(s));
    RemoveSettingsFile();
    s.ui.SetCaption(Ctl::in_fld_n, mails.Path());
    s.W<QComboBox>(Ctl::rep_lebel_cb)->setCurrentIndex(2);
    s.boxes.answers = {Answer::No, Answer::Yes};

    // The first click waits for the yield after the first file; the second
    // is made as the first question is answered, and comes in the yield
    // after the second file.
    PostClick(s.W(Ctl::start_b));
    bool second_posted = false;
    s.boxes.after_box = [&](const SeenBox& b) {
        if (second_posted || b.text != kStopQuestion) return;
        second_posted = true;
        PostClick(s.W(Ctl::start_b));
    };
    const std::size_t before = s.boxes.seen.size();
    QTest::mouseClick(s.W(Ctl::start_b), Qt::LeftButton);

    QCOMPARE(s.f.last_run.outcome, RunOutcome::Aborted);
    QCOMPARE(s.boxes.Texts().mid(int(before)), QStringList({kStopQuestion, kStopQuestion}));
    QCOMPARE(s.boxes.unexpected, 0);
    // No went on with the very file before which it was asked; Yes stopped
    // before the third.
    QCOMPARE(mails.Names("outemlMT"), (std::vector<std::string>{"a_a.txt", "b_b.txt"}));
    const QStringList log = LogLines(mails);
    QCOMPARE(log.mid(log.size() - 2),
             QStringList({QStringLiteral("＜中断＞"), QStringLiteral("処理を中断しました")}));
    QCOMPARE(ListItems(s).last(), QStringLiteral("処理を中断しました"));
    QCOMPARE(s.W<QLabel>(Ctl::status_l)->text(), QStringLiteral("中断"));
    QCOMPARE(s.W<QPushButton>(Ctl::start_b)->text(), QStringLiteral("抽出開始"));
    QVERIFY(s.W(Ctl::start_b)->isEnabled());
    QVERIFY(IsSettingsControlsEnabled(s));
    QVERIFY(!std::filesystem::exists(SettingsFilePath()));
}

void QtWindowTest::typedReportLevelSelectsNoEntry() {
    TempDir mails;
    mails.Write("a.eml", Mail({{"one.txt", "1"}}));
    Session s;
    QVERIFY(Start(s));
    s.ui.SetCaption(Ctl::in_fld_n, mails.Path());

    auto* combo = s.W<QComboBox>(Ctl::rep_lebel_cb);
    QLineEdit* edit = combo->lineEdit();
    // Japanese text arrives from the input method as a committed string.
    const auto type = [&](const QString& text) {
        edit->selectAll();
        QInputMethodEvent input;
        input.setCommitString(text);
        QCoreApplication::sendEvent(edit, &input);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type(QStringLiteral("すべて"));
    QCOMPARE(s.ui.ComboIndex(), -1);
    // An entry typed in full is that entry.
    type(QString::fromUtf8(layout::kReportLevels[0]));
    QCOMPARE(s.ui.ComboIndex(), 0);
    type(QStringLiteral("abc"));
    QCOMPARE(s.ui.ComboIndex(), -1);
    QCOMPARE(combo->count(), 3);

    QTest::mouseClick(s.W(Ctl::start_b), Qt::LeftButton);
    QCOMPARE(s.f.last_run.outcome, RunOutcome::Completed);
    QVERIFY(ListItems(s).isEmpty());
    QVERIFY(LogLines(mails).filter(QStringLiteral("->[one.txt]->ok!")).size() == 1);
    const std::string settings = [] {
        std::ifstream in(std::filesystem::path(SettingsFilePath()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    QVERIFY2(settings.find("ReportLebel=-1\r\n") != std::string::npos, settings.c_str());
}

void QtWindowTest::settingsOfOneStartAreRestoredByTheNext() {
    TempDir mails;
    mails.Write("受信/a.txt", Mail({{"one.txt", "1"}}));
    const QString folder = Text(mails.Join("受信"));
    {
        Session s;
        QVERIFY(Start(s));
        s.boxes.folder_dialog = [&](QFileDialog& d) {
            d.setDirectory(folder);
            static_cast<QDialog&>(d).accept();  // the Choose button
        };
        QTest::mouseClick(s.W(Ctl::in_fld_b), Qt::LeftButton);
        QCOMPARE(Text(s.ui.Caption(Ctl::in_fld_n)), folder);
        ClickOption(s.W<QRadioButton>(Ctl::txt_o));
        ClickOption(s.W<QRadioButton>(Ctl::tm_o));
        ClickOption(s.W<QRadioButton>(Ctl::s70_o));
        s.W<QComboBox>(Ctl::rep_lebel_cb)->setCurrentIndex(0);
        QTest::mouseClick(s.W(Ctl::start_b), Qt::LeftButton);
        QCOMPARE(s.f.last_run.outcome, RunOutcome::Completed);
        QVERIFY(mails.Exists("受信/outtxtTM/one_a.txt"));
        QTest::mouseClick(s.W(Ctl::end_b), Qt::LeftButton);
    }
    Session next;
    QVERIFY(Start(next));
    QCOMPARE(next.boxes.Texts(), QStringList({kVirusWarning}));
    QCOMPARE(Text(next.ui.Caption(Ctl::in_fld_n)), folder);
    QVERIFY(next.ui.Selected(Ctl::txt_o) && !next.ui.Selected(Ctl::eml_o));
    QVERIFY(next.ui.Selected(Ctl::tm_o) && !next.ui.Selected(Ctl::mt_o));
    QVERIFY(next.ui.Selected(Ctl::s70_o) && !next.ui.Selected(Ctl::s50_o));
    QCOMPARE(next.ui.ComboIndex(), 0);
}

void QtWindowTest::runDisplayIsPaintedAtMostThirtyTimesASecond() {
    TempDir mails;
    for (int i = 0; i < 400; ++i)
        mails.Write("m" + std::to_string(i) + ".eml", Mail({{"f.txt", "x"}}));
    Session s;
    QVERIFY(Start(s));
    s.ui.SetCaption(Ctl::in_fld_n, mails.Path());
    for (Ctl c : {Ctl::eml_o, Ctl::mt_o, Ctl::s0_o}) s.ui.Select(c);
    s.W<QComboBox>(Ctl::rep_lebel_cb)->setCurrentIndex(2);
    int status_paints = 0, bar_paints = 0, list_paints = 0;
    auto* bar = s.W<QProgressBar>(Ctl::ProgressBar1);
    std::set<int> bar_values_painted;
    PaintWatcher a(s.W(Ctl::status_l), [&] { ++status_paints; });
    PaintWatcher b(bar, [&] {
        ++bar_paints;
        bar_values_painted.insert(bar->value());
    });
    PaintWatcher c(s.W<QListWidget>(Ctl::kekka_list)->viewport(), [&] { ++list_paints; });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(s.W(Ctl::start_b), Qt::LeftButton);
    const qint64 ms = clock.elapsed();
    QCOMPARE(s.f.last_run.outcome, RunOutcome::Completed);
    // 30 a second, and the paints of the run's start, end and box, with room
    // for the exposes a loaded machine adds; a paint per mail would be 400.
    const int allowed = int(ms / 33) + 10;
    QVERIFY2(status_paints <= allowed, qPrintable(QString("%1 in %2 ms").arg(status_paints).arg(ms)));
    QVERIFY2(bar_paints <= allowed, qPrintable(QString("%1 in %2 ms").arg(bar_paints).arg(ms)));
    QVERIFY2(list_paints <= allowed, qPrintable(QString("%1 in %2 ms").arg(list_paints).arg(ms)));
    // A due change of the bar is painted at once, however small: the bar by
    // itself skips a change of less than a chunk since its last paint, and
    // status_l, which overlaps its top row, paints that row often enough
    // that over many small mails the bar's body never moved.
    s.ui.SetProgressMax(float(layout::kProgressSteps));
    for (int value : {1, 2}) {
        QThread::msleep(40);
        s.ui.SetProgressValue(float(value));
    }
    QVERIFY(bar_values_painted.count(2));
    // The end shows everything.
    QVERIFY(ListItems(s).size() > 200);  // level 2 lists the first 100 mails' lines
    QCOMPARE(s.W<QLabel>(Ctl::status_l)->text(), QStringLiteral("完了"));
}

namespace {

// The pixels in which two pictures of a widget differ.
QRect Difference(const QImage& a, const QImage& b) {
    QRect r;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) r |= QRect(x, y, 1, 1);
    return r;
}

}  // namespace

void QtWindowTest::underscoresAreDrawnInListAndLabels() {
    // A line with "_" against the same line with a blank there: what differs
    // is the underscore's ink, below the baseline and inside the control.
    Session s;
    s.ui.Form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.ui.Form()));
    auto* label = s.Named<QLabel>("mt_l");
    const QString text = label->text();
    QVERIFY(text.contains('_'));
    const QImage with = label->grab().toImage();
    label->setText(QString(text).replace('_', ' '));
    const QImage without = label->grab().toImage();
    const QRect ink = Difference(with, without);
    QVERIFY2(!ink.isEmpty(), "no underscore in the label");
    const QFontMetrics metrics(label->font());
    QVERIFY(ink.top() >= metrics.ascent() - 1);
    QVERIFY(ink.bottom() < label->height());

    auto* list = s.W<QListWidget>(Ctl::kekka_list);
    s.ui.ListAdd("a.eml(0000005)->[x_y.txt]->ok!");
    s.ui.ListAdd("next");
    s.ui.SetCaption(Ctl::start_b, "抽出開始");  // shows what the list holds
    QCOMPARE(list->count(), 2);
    const QRect row = list->visualItemRect(list->item(0));
    const QImage list_with = list->viewport()->grab().toImage();
    list->item(0)->setText(list->item(0)->text().replace('_', ' '));
    const QImage list_without = list->viewport()->grab().toImage();
    const QRect list_ink = Difference(list_with, list_without);
    QVERIFY2(!list_ink.isEmpty(), "no underscore in the list");
    // Whole inside its own row, with a pixel to spare below.
    QVERIFY(row.contains(list_ink));
    QVERIFY(list_ink.bottom() < row.bottom());
}

void QtWindowTest::longFolderIsElidedInTheMiddleWithItsTip() {
    Session s;
    s.ui.Form()->show();
    const std::string folder =
        "/home/user/メール/2024年/取引先/株式会社サンプル/受信トレイ/添付ファイルの保管場所/最後";
    s.ui.SetCaption(Ctl::in_fld_n, folder);
    QCOMPARE(s.ui.Caption(Ctl::in_fld_n), folder);
    QCOMPARE(s.W(Ctl::in_fld_n)->toolTip(), Text(folder));
    const QString shown = s.ui.ShownFolder();
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY(shown.startsWith(QStringLiteral("/home")));
    QVERIFY(shown.endsWith(QStringLiteral("最後")));
    QVERIFY(QFontMetrics(s.W(Ctl::in_fld_n)->font()).horizontalAdvance(shown) <=
            s.W<QLabel>(Ctl::in_fld_n)->contentsRect().width());
    s.ui.SetCaption(Ctl::in_fld_n, "/tmp");
    QCOMPARE(s.ui.ShownFolder(), QStringLiteral("/tmp"));
}

namespace {

std::vector<std::string> opened;  // what the desktop was asked to open
bool desktop_opens = true;
bool RecordOpen(const std::string& path) {
    opened.push_back(path);
    return desktop_opens;
}

}  // namespace

void QtWindowTest::resultListScrollsCopiesAndShowsFiles() {
    Session s;
    s.ui.Form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.ui.Form()));
    s.f.show_file = &RecordOpen;
    opened.clear();
    desktop_opens = true;
    auto* list = s.W<QListWidget>(Ctl::kekka_list);
    s.ui.ListAdd("short");
    s.ui.ListAddFile("a.eml(0000005)->[photo.jpg]->ok!", "/mail/outemlMT/a_photo.jpg");
    s.ui.ListAdd(std::string(200, 'w'));
    s.ui.SetCaption(Ctl::start_b, "抽出開始");
    QCOMPARE(list->count(), 3);
    QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);

    // Two lines selected, copied with Ctrl+C and with the menu's コピー.
    list->setFocus();
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QString both = QStringLiteral("short\na.eml(0000005)->[photo.jpg]->ok!");
    QCOMPARE(QGuiApplication::clipboard()->text(), both);
    QAction* copy = nullptr;
    for (QAction* a : list->actions())
        if (a->text() == QStringLiteral("コピー")) copy = a;
    QVERIFY(copy);
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), both);

    // A double click on the line of a file shows it; on another line nothing.
    const auto double_click = [&](int row) {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    };
    for (int row : {0, 1, 2}) double_click(row);
    QCOMPARE(opened, std::vector<std::string>{"/mail/outemlMT/a_photo.jpg"});
    // A desktop that cannot show it: a box says so, with the path.
    const QString cannot = QStringLiteral("ファイルの場所を開けません。\n/mail/outemlMT/a_photo.jpg");
    QVERIFY(!s.boxes.Texts().contains(cannot));
    desktop_opens = false;
    double_click(1);
    QTRY_VERIFY(s.boxes.Texts().contains(cannot));
}

void QtWindowTest::droppedFolderBecomesTheMailFolderWhenIdle() {
    TempDir root;
    root.Write("受信/a.eml", "x");
    const QString folder = Text(root.Join("受信"));
    Session s;
    s.ui.Form()->show();
    QVERIFY(s.ui.Form()->acceptDrops());
    const auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.ui.Form(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.ui.Form(), &dropped);
        return enter.isAccepted();
    };
    s.ui.SetCaption(Ctl::in_fld_n, "c:\\");
    // A file is no mail folder.
    QVERIFY(!drop(Text(root.Join("受信/a.eml"))));
    QCOMPARE(s.ui.Caption(Ctl::in_fld_n), std::string("c:\\"));
    // During a run nothing changes.
    s.ui.SetCaption(Ctl::start_b, "中止");
    QVERIFY(!drop(folder));
    QCOMPARE(s.ui.Caption(Ctl::in_fld_n), std::string("c:\\"));
    s.ui.SetCaption(Ctl::start_b, "抽出開始");
    QVERIFY(drop(folder + "/"));
    QCOMPARE(Text(s.ui.Caption(Ctl::in_fld_n)), folder);
}

void QtWindowTest::keyboardReachesEveryControlInOrder() {
    Session s;
    s.ui.Form()->show();
    QVERIFY(QTest::qWaitForWindowActive(s.ui.Form()));
    // Tab from the first control: each control that takes the focus, in the
    // layout's order, until the first one again.
    std::vector<std::string> order;
    std::map<QWidget*, std::size_t> index;
    for (std::size_t i = 0; i < layout::kControls.size(); ++i)
        index[s.Named(layout::kControls[i].name)] = i;
    s.W(Ctl::in_fld_b)->setFocus();
    std::size_t last = 0;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        while (focus && !index.count(focus)) focus = focus->parentWidget();  // the combo's edit
        QVERIFY(focus);
        const std::size_t at = index[focus];
        if (i > 0 && at == index[s.W(Ctl::in_fld_b)]) break;
        QVERIFY2(i == 0 || at > last, layout::kControls[at].name);
        last = at;
        order.push_back(layout::kControls[at].name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const char* name : {"in_fld_b", "rep_lebel_cb", "ext_chk", "start_b", "end_b", "kekka_list"})
        QVERIFY2(std::find(order.begin(), order.end(), name) != order.end(), name);
    // Tab into a frame lands on its selected option, whichever it is.
    for (Ctl selected : {Ctl::s50_o, Ctl::s70_o, Ctl::s0_o}) {
        s.ui.Select(selected);
        s.W(Ctl::rep_lebel_cb)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == s.W(selected), layout::Find(selected).name);
    }
    // A frame's options are reached through its selected one.
    for (Ctl frame_option : {Ctl::eml_o, Ctl::mt_o, Ctl::s50_o}) {
        s.ui.Select(frame_option);
        const char* name = layout::Find(frame_option).name;
        s.W(frame_option)->setFocus();
        QTest::keyClick(s.W(frame_option), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == s.W(frame_option), name);
    }

    // Enter on a focused button presses it.
    int clicks = 0;
    QObject::connect(s.W<QPushButton>(Ctl::start_b), &QPushButton::clicked, [&] { ++clicks; });
    s.ui.SetEvents(nullptr);
    s.W(Ctl::start_b)->setFocus();
    QTest::keyClick(s.W(Ctl::start_b), Qt::Key_Return);
    QCOMPARE(clicks, 1);

    // Escape answers a Yes/No box with No.
    s.boxes.answer_box = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); };
    QCOMPARE(s.ui.MessageBox("処理を中断しますか", Buttons::YesNo, Icon::None, kAppTitle), Answer::No);
}

void QtWindowTest::extendedModeCheckBox() {
    Session s;
    s.ui.Form()->show();
    auto* box = s.W<QCheckBox>(Ctl::ext_chk);
    QCOMPARE(box->text(), QStringLiteral("拡張モード"));
    QVERIFY(box->toolTip().contains(QStringLiteral("RFC 2231")));
    QVERIFY(!s.ui.Checked(Ctl::ext_chk));
    const QPoint on_box(8, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, on_box);
    QVERIFY(s.ui.Checked(Ctl::ext_chk));
    s.ui.SetChecked(Ctl::ext_chk, false);
    QVERIFY(!box->isChecked());
    // Locked like the other settings: a click changes nothing.
    s.ui.SetEnabled(Ctl::ext_chk, false);
    QTest::mouseClick(box, Qt::LeftButton, {}, on_box);
    QVERIFY(!s.ui.Checked(Ctl::ext_chk));
    QVERIFY(!s.ui.Enabled(Ctl::ext_chk));
    // Below the size check's frame, above the start button.
    QVERIFY(box->geometry().top() >= s.Named("sikii_fr")->geometry().bottom());
    QVERIFY(box->geometry().bottom() <= s.W(Ctl::start_b)->geometry().top());
}

void QtWindowTest::fileManagerIsAskedOverTheBusThenFolderOpened() {
    // Stand-ins for the desktop's programs, first on PATH: each writes its
    // arguments to a file; dbus-send answers as a file manager would, or fails.
    struct Case {
        int bus_status;
        QString expected_bus;    // what dbus-send was given last
        QString expected_open;   // what xdg-open was given, "" for not started
    };
    TempDir bin;
    const std::string file = bin.Join("受信 1/out/a_写真#1.jpg");
    const Case cases[] = {
        {0, QStringLiteral("array:string:file://") + Text(bin.Path()) +
                QStringLiteral("/%E5%8F%97%E4%BF%A1%201/out/a_%E5%86%99%E7%9C%9F%231.jpg"),
         QString()},
        {1, QString(), Text(bin.Join("受信 1/out"))},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        for (const char* name : {"bus.txt", "open.txt"}) std::filesystem::remove(bin.Join(name));
        bin.Write("dbus-send", "#!/bin/sh\nfor a; do last=\"$a\"; done\n"
                               "for a; do case \"$a\" in array:*) echo \"$a\" > \"" +
                                   bin.Join("bus.txt") + "\";; esac; done\nexit " +
                                   std::to_string(c.bus_status) + "\n");
        bin.Write("xdg-open", "#!/bin/sh\necho \"$1\" > \"" + bin.Join("open.txt") + "\"\n");
        for (const char* name : {"dbus-send", "xdg-open"})
            std::filesystem::permissions(bin.Join(name), std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(bin.Path()) + ":" + path);
        QVERIFY(sys::ShowInFileManager(file));
        qputenv("PATH", path);
        const auto read = [&](const char* name) {
            return QTest::qWaitFor([&] { return bin.Exists(name); }, 2000)
                       ? Text(bin.Read(name)).trimmed()
                       : QString();
        };
        if (c.bus_status == 0) {
            QCOMPARE(read("bus.txt"), c.expected_bus);
            QVERIFY(!bin.Exists("open.txt"));
        } else {
            QCOMPARE(read("open.txt"), c.expected_open);
        }
    }
}

namespace {

// Chooses the entry of the context menu that comes up next; returns
// whether the entry was there and could be chosen.
void ChooseInNextMenu(const char* entry, bool* chosen, int tries = 200) {
    QTimer::singleShot(10, [entry, chosen, tries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (tries > 0) ChooseInNextMenu(entry, chosen, tries - 1);
            return;
        }
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(entry) && a->isEnabled()) {
                *chosen = true;
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
}

}  // namespace

void QtWindowTest::resultsAreOpenedFromTheListOrSaidWhyNot() {
    TempDir mails;
    mails.Write("a.eml", Mail({{"one.txt", "1"}}));
    Session s;
    QVERIFY(Start(s));
    s.f.open_folder = &RecordOpen;
    s.f.open_file = &RecordOpen;
    opened.clear();
    desktop_opens = true;
    auto* list = s.W<QListWidget>(Ctl::kekka_list);
    const auto menu_at = [&](const QPoint& p) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, list->viewport()->mapToGlobal(p));
        QCoreApplication::sendEvent(list->viewport(), &e);
    };

    // Before a run there is nothing to open.
    bool chosen = false;
    ChooseInNextMenu("open_output", &chosen);
    menu_at({5, 5});
    QVERIFY(!chosen);

    s.ui.SetCaption(Ctl::in_fld_n, mails.Path());
    s.ui.SetComboIndex(1);
    QTest::mouseClick(s.W(Ctl::start_b), Qt::LeftButton);
    QCOMPARE(s.f.last_run.outcome, RunOutcome::Completed);
    QCOMPARE(ListItems(s), QStringList({QStringLiteral("対象ファイル1個から1個のファイルを抽出しました")}));
    const std::string out = mails.Join("outemlMT");
    std::string log;
    for (const std::string& n : mails.Names())
        if (n.rfind("抽出結果", 0) == 0) log = mails.Join(n);

    // The summary line's double click offers the same entries as the menu.
    QListWidgetItem* summary = list->item(0);
    const QPoint on_summary = list->visualItemRect(summary).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, on_summary);
    ChooseInNextMenu("open_output", &chosen);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, on_summary);
    QVERIFY(chosen);
    chosen = false;
    ChooseInNextMenu("open_log", &chosen);
    menu_at(list->visualItemRect(summary).center());
    QVERIFY(chosen);
    QCOMPARE(opened, (std::vector<std::string>{out, log}));

    // A desktop that cannot open them: a box says so, with the path.
    desktop_opens = false;
    const qsizetype boxes = s.boxes.Texts().size();
    for (const char* entry : {"open_output", "open_log"}) {
        chosen = false;
        ChooseInNextMenu(entry, &chosen);
        menu_at({5, 5});
        QVERIFY2(chosen, entry);
    }
    QCOMPARE(s.boxes.Texts().mid(boxes),
             QStringList({QStringLiteral("出力フォルダを開けません。\n") + Text(out),
                          QStringLiteral("ログを開けません。\n") + Text(log)}));
}

}  // namespace mervola::test

int main(int argc, char** argv) {
    // The settings file of every start of this process goes to a folder of its own.
    const mervola::test::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mervola::test::QtWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QtWindowTest.moc"
