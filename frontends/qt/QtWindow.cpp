#include "frontends/qt/QtWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "form/FormLayout.h"
#include "frontends/qt/AppIcon.h"
#include "frontends/qt/QtFonts.h"

namespace mervola {

namespace {

using layout::Kind;

// The height of the form's one-line labels.
constexpr int kOneLineTwips = 255;

// The progress bar's own range; Min, Max and Value are mapped onto it.

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

int ToPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / layout::kTwipsPerPixel));
}

// Edges are rounded, not sizes, so that neighbouring controls stay neighbours.
QRect PixelRect(const layout::Control& c) {
    const int left = ToPixels(c.left);
    const int top = ToPixels(c.top);
    return QRect(left, top, ToPixels(c.left + c.width) - left, ToPixels(c.top + c.height) - top);
}

QLabel* MakeLabel(const layout::Control& c, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(c.caption), parent);
    label->setTextFormat(Qt::PlainText);  // a folder name is never markup
    // Taller labels wrap their text; a label one line high keeps it on that
    // line, so that a long folder shows as much as fits, not up to a "/".
    label->setWordWrap(c.height > kOneLineTwips);
    label->setAlignment(c.kind == Kind::CenteredLabel ? (Qt::AlignHCenter | Qt::AlignTop)
                                                      : (Qt::AlignLeft | Qt::AlignTop));
    if (c.kind == Kind::OpaqueLabel) {
        // Drawn like a field: the palette's window background and text colours.
        label->setBackgroundRole(QPalette::Base);
        label->setForegroundRole(QPalette::Text);
        label->setAutoFillBackground(true);
    }
    return label;
}

QComboBox* MakeCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);  // a typed text stays what was typed
    for (const char* entry : layout::kReportLevels) combo->addItem(QString::fromUtf8(entry));
    combo->setCurrentIndex(-1);
    return combo;
}

// A chosen folder without a trailing separator, except a root.
QString WithoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

}  // namespace

// The top-level widget: reports activation and close requests to its owner.
class QtWindow::FormWidget final : public QWidget {
public:
    explicit FormWidget(QtWindow& owner)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
          owner_(owner) {}

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate) owner_.Activated();
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override { owner_.CloseRequested(e); }

private:
    QtWindow& owner_;
};

// kekka_list. It never scrolls by itself, so an item appended below the rows
// in view changes nothing on the screen but the scroll bar, which follows at
// the next yield; only an item that shows is laid out and painted at once.
// (Laying out costs a pass over every item, painting a few milliseconds.)
class QtWindow::ResultList final : public QListWidget {
public:
    explicit ResultList(QWidget* parent) : QListWidget(parent) {
        setUniformItemSizes(true);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // the scroll value is a row
        setTextElideMode(Qt::ElideNone);  // a long line is cut, as it is in the log
    }

    void Append(const QString& text) {
        addItem(text);
        const int row = count() - 1;
        if (row_height_ <= 0) row_height_ = sizeHintForRow(0);
        const int rows_in_view =
            row_height_ > 0 ? (viewport()->height() + row_height_ - 1) / row_height_ : 1;
        if (row >= verticalScrollBar()->value() + rows_in_view) return;
        executeDelayedItemsLayout();
        repaint();
    }

private:
    int row_height_ = 0;
};

QtWindow::QtWindow() : form_(std::make_unique<FormWidget>(*this)) { Build(); }

QtWindow::~QtWindow() = default;

void QtWindow::Build() {
    QWidget* form = form_.get();
    form->setObjectName(QStringLiteral("f_main"));
    form->setWindowTitle(QString::fromUtf8(layout::kCaption));
    form->setWindowIcon(AppIcon());
    form->setFont(FormFont(layout::kFontPoints));
    form->setFixedSize(ToPixels(layout::kClientWidth), ToPixels(layout::kClientHeight));

    std::map<std::string, QWidget*> by_name;
    for (const layout::Control& c : layout::kControls) {
        QWidget* parent = form;
        if (c.frame) {
            const auto it = by_name.find(c.frame);
            if (it == by_name.end())
                throw std::logic_error("a frame must come before its controls");
            parent = it->second;
        }
        QWidget* w = nullptr;
        switch (c.kind) {
            case Kind::Label:
            case Kind::OpaqueLabel:
            case Kind::CenteredLabel:
                w = MakeLabel(c, parent);
                break;
            case Kind::Button:
                w = new QPushButton(QString::fromUtf8(c.caption), parent);
                break;
            case Kind::SmallBoldButton:
                w = new QPushButton(QString::fromUtf8(c.caption), parent);
                w->setFont(FormFont(layout::kSmallBoldPoints, true));
                break;
            case Kind::Frame:
                w = new QGroupBox(QString::fromUtf8(c.caption), parent);
                break;
            case Kind::Option: {
                // Too narrow for a caption: the label beside it carries the text.
                auto* option = new QRadioButton(parent);
                option->setChecked(c.selected);
                w = option;
                break;
            }
            case Kind::Combo:
                w = combo_ = MakeCombo(parent);
                break;
            case Kind::List:
                w = list_ = new ResultList(parent);
                break;
            case Kind::Progress:
                w = bar_ = new QProgressBar(parent);
                bar_->setTextVisible(false);
                bar_->setRange(0, layout::kProgressSteps);
                bar_->setValue(0);
                break;
        }
        w->setObjectName(QString::fromUtf8(c.name));
        w->setGeometry(PixelRect(c));
        by_name[c.name] = w;
        if (c.ctl) controls_[*c.ctl] = w;
    }
    ConnectButtons();
}

void QtWindow::ConnectButtons() {
    const auto on_click = [this](Ctl c, void (WindowEvents::*handler)()) {
        QObject::connect(static_cast<QPushButton*>(Control(c)), &QPushButton::clicked, form_.get(),
                         [this, handler] {
                             if (WindowEvents* events = Events()) (events->*handler)();
                         });
    };
    on_click(Ctl::start_b, &WindowEvents::OnStartClick);
    on_click(Ctl::end_b, &WindowEvents::OnEndClick);
    on_click(Ctl::in_fld_b, &WindowEvents::OnFolderButtonClick);
}

QWidget* QtWindow::Form() const { return form_.get(); }

QWidget* QtWindow::Control(Ctl c) const {
    const auto it = controls_.find(c);
    if (it == controls_.end()) throw std::logic_error("control missing from the window");
    return it->second;
}

std::string QtWindow::Caption(Ctl c) const {
    QWidget* w = Control(c);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    return {};
}

void QtWindow::SetCaption(Ctl c, const std::string& text) {
    QWidget* w = Control(c);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(Q(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(Q(text));
    else if (auto* frame = qobject_cast<QGroupBox*>(w))
        frame->setTitle(Q(text));
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setEditText(Q(text));
}

// The control's own setting; a disabled frame does not change its options' one.
bool QtWindow::Enabled(Ctl c) const { return !Control(c)->testAttribute(Qt::WA_ForceDisabled); }

void QtWindow::SetEnabled(Ctl c, bool on) { Control(c)->setEnabled(on); }

void QtWindow::Repaint(Ctl c) { Control(c)->repaint(); }

bool QtWindow::Selected(Ctl option) const {
    return static_cast<QRadioButton*>(Control(option))->isChecked();
}

void QtWindow::Select(Ctl option) {
    // The options of a frame are exclusive: checking one clears the others.
    static_cast<QRadioButton*>(Control(option))->setChecked(true);
}

// The entry the text names: a typed text that is none of them selects none.
int QtWindow::ComboIndex() const {
    return combo_->findText(combo_->currentText(), Qt::MatchExactly);
}

void QtWindow::SetComboIndex(int index) {
    combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
}

void QtWindow::ListClear() { list_->clear(); }

void QtWindow::ListAdd(const std::string& item) { list_->Append(Q(item)); }

void QtWindow::SetProgressMax(float max) {
    progress_max_ = max;
    ShowProgress();
}

void QtWindow::SetProgressMin(float min) {
    progress_min_ = min;
    ShowProgress();
}

void QtWindow::SetProgressValue(float value) {
    progress_value_ = value;
    ShowProgress();
}

void QtWindow::ShowProgress() {
    bar_->setValue(layout::ProgressStep(progress_min_, progress_max_, progress_value_));
}

Answer QtWindow::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                            const std::string& title) {
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    Q(title), Q(WithLineBreaks(text)),
                    buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                              : QMessageBox::StandardButtons(QMessageBox::Ok),
                    form_.get());
    box.setTextFormat(Qt::PlainText);
    if (buttons == Buttons::YesNo) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setDefaultButton(QMessageBox::Ok);
    }
    box.exec();
    TakeBackFocus();
    if (buttons == Buttons::Ok) return Answer::Ok;
    return box.clickedButton() == box.button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
}

std::string QtWindow::BrowseForFolder(const std::string& title, const std::string& initial_folder) {
    // The dialog opens on the current mail folder when it names one; otherwise
    // where the dialog itself starts.
    const QString initial = Q(initial_folder);
    const QString start = QFileInfo(initial).isDir() ? initial : QString();
    QFileDialog dialog(form_.get(), Q(title), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    TakeBackFocus();
    const QString chosen = accepted ? dialog.selectedFiles().value(0) : QString();
    if (chosen.isEmpty()) return {};
    return QDir::toNativeSeparators(WithoutTrailingSeparator(chosen)).toStdString();
}

void QtWindow::Yield() { QCoreApplication::processEvents(); }

void QtWindow::Show() {
    form_->show();
    form_->activateWindow();
}

// Without a window manager nobody gives the focus back once a box is gone.
// The activation this brings shows no second warning (OnActivate).
void QtWindow::TakeBackFocus() {
    if (form_->isVisible()) form_->activateWindow();
}

void QtWindow::Activated() {
    // Outside the activation event itself, since the handler may show a box.
    QTimer::singleShot(0, form_.get(), [this] {
        if (WindowEvents* events = Events()) events->OnActivate();
    });
}

void QtWindow::CloseRequested(QCloseEvent* event) {
    if (!quit_requested_ && Events() && !Events()->OnCloseRequest()) {
        event->ignore();
        return;
    }
    event->accept();
    EndProgram();
}

void QtWindow::Quit() {
    EndProgram();
    form_->close();
}

void QtWindow::EndProgram() {
    quit_requested_ = true;
    QCoreApplication::quit();
}

}  // namespace mervola
