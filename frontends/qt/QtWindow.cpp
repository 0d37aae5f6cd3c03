#include "frontends/qt/QtWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QCursor>
#include <QContextMenuEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>

#include "form/FormLayout.h"
#include "frontends/qt/AppIcon.h"
#include "frontends/qt/QtFonts.h"

namespace mervola {

namespace {

using layout::Kind;

// The height of the form's one-line labels.
constexpr int kOneLineTwips = 255;
// start_b's caption while no run is going.
const QString kIdleCaption = QStringLiteral("抽出開始");
// Room below a list line's descent, so that a "_" at the bottom of the
// face's cell is drawn whole; and beside it, the item's own margins.
constexpr int kRowExtraPixels = 4;
constexpr int kRowTextMargin = 8;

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

QLabel* MakeLabel(const layout::Control& c, QLabel* label) {
    label->setText(QString::fromUtf8(c.caption));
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

// The one local folder that a drag carries, or "".
QString DraggedFolder(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    const QString path = urls.front().toLocalFile();
    return QFileInfo(path).isDir() ? QDir::toNativeSeparators(WithoutTrailingSeparator(path))
                                   : QString();
}

// An option's caption: a click on it is a click on the option.
class CaptionLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked)
            clicked();
        QLabel::mouseReleaseEvent(e);
    }
};

// Every line of kekka_list as tall and as wide as the longest line needs:
// the list measures one line only (uniform sizes), so the width is kept here.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int widest = 0;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize own = QStyledItemDelegate::sizeHint(option, index);
        return {std::max(own.width(), widest),
                std::max(own.height(), option.fontMetrics.height() + kRowExtraPixels)};
    }
};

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
    void dragEnterEvent(QDragEnterEvent* e) override { owner_.DragEntered(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { owner_.DragEntered(e); }
    void dropEvent(QDropEvent* e) override { owner_.Dropped(e); }

private:
    QtWindow& owner_;
};

// kekka_list. It never scrolls by itself, so lines appended below the rows
// in view change nothing on the screen but the scroll bar, which follows at
// the next yield; only lines that show are laid out and painted at once.
// (Laying out costs a pass over every item, painting a few milliseconds.)
// Lines can be selected and copied; a line may carry the file it names.
class QtWindow::ResultList final : public QListWidget {
public:
    static constexpr int kFileRole = Qt::UserRole;

    explicit ResultList(QWidget* parent) : QListWidget(parent), rows_(new RowDelegate(this)) {
        setItemDelegate(rows_);
        setUniformItemSizes(true);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // the scroll value is a row
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setTextElideMode(Qt::ElideNone);  // a long line scrolls, as it is in the log
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* copy = new QAction(QStringLiteral("コピー"), this);
        copy->setObjectName(QStringLiteral("copy"));
        copy->setShortcut(QKeySequence::Copy);
        copy->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(copy, &QAction::triggered, this, [this] { CopySelected(); });
        addAction(copy);
        setContextMenuPolicy(Qt::DefaultContextMenu);  // the list's actions, by contextMenuEvent
    }

    // Called before the context menu shows (its entries' states).
    std::function<void()> before_menu;

    // The context menu's entries at a point of the screen.
    void ShowMenu(const QPoint& at) {
        if (before_menu) before_menu();
        QMenu::exec(actions(), at, nullptr, this);
    }

    void Append(const std::vector<std::pair<QString, QString>>& lines) {
        if (lines.empty()) return;
        const int first = count();
        const QFontMetrics metrics(font());
        for (const auto& [text, file] : lines) {
            auto* item = new QListWidgetItem(text);
            if (!file.isEmpty()) item->setData(kFileRole, file);
            addItem(item);
            rows_->widest = std::max(rows_->widest, metrics.horizontalAdvance(text) + kRowTextMargin);
        }
        if (row_height_ <= 0) row_height_ = sizeHintForRow(0);
        const int rows_in_view =
            row_height_ > 0 ? (viewport()->height() + row_height_ - 1) / row_height_ : 1;
        if (first >= verticalScrollBar()->value() + rows_in_view) return;
        executeDelayedItemsLayout();
        repaint();
    }

    // The selected lines, in the list's order, one per line of the clipboard.
    void CopySelected() {
        QStringList lines;
        for (int row = 0; row < count(); ++row)
            if (item(row)->isSelected()) lines << item(row)->text();
        if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    }

    void clear() {
        QListWidget::clear();
        rows_->widest = 0;
    }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override { ShowMenu(e->globalPos()); }

private:
    RowDelegate* rows_;
    int row_height_ = 0;
};

// in_fld_n: a long folder is elided in the middle; the tool tip holds it whole.
class QtWindow::FolderLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QString Shown() const {
        return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                              isEnabled(), Shown(), foregroundRole());
    }
};

QtWindow::QtWindow()
    : form_(std::make_unique<FormWidget>(*this)) {
    paint_timer_.setSingleShot(true);
    QObject::connect(&paint_timer_, &QTimer::timeout, form_.get(), [this] { display_.Due(); });
    Build();
}

QtWindow::~QtWindow() = default;

void QtWindow::Build() {
    QWidget* form = form_.get();
    form->setObjectName(QStringLiteral("f_main"));
    form->setWindowTitle(QString::fromUtf8(layout::kCaption));
    form->setWindowIcon(AppIcon());
    form->setFont(FormFont(layout::kFontPoints));
    form->setFixedSize(ToPixels(layout::kClientWidth), ToPixels(layout::kClientHeight));
    form->setAcceptDrops(true);  // a folder from the file manager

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
                if (c.ctl == Ctl::in_fld_n) {
                    // On Linux a first start is at the home folder, not at a drive.
                    auto* folder = static_cast<QLabel*>(MakeLabel(c, new FolderLabel(parent)));
                    folder->setText(QDir::toNativeSeparators(QDir::homePath()));
                    folder->setToolTip(folder->text());
                    w = folder;
                } else if (layout::OptionCaptionedBy(static_cast<std::size_t>(&c - layout::kControls.data()))) {
                    w = MakeLabel(c, new CaptionLabel(parent));
                } else {
                    w = MakeLabel(c, new QLabel(parent));
                }
                break;
            case Kind::Button:
            case Kind::SmallBoldButton: {
                auto* button = new QPushButton(QString::fromUtf8(c.caption), parent);
                button->setAutoDefault(true);  // Enter presses the focused button
                if (c.kind == Kind::SmallBoldButton)
                    button->setFont(FormFont(layout::kSmallBoldPoints, true));
                w = button;
                break;
            }
            case Kind::Check: {
                auto* box = new QCheckBox(QString::fromUtf8(c.caption), parent);
                box->setChecked(c.selected);
                box->setToolTip(QString::fromUtf8(layout::kExtendedModeTip));
                w = box;
                break;
            }
            case Kind::Frame:
                w = new QGroupBox(QString::fromUtf8(c.caption), parent);
                break;
            case Kind::Option: {
                // Too narrow for a caption: the label beside it carries the text.
                auto* option = new QRadioButton(parent);
                option->setChecked(c.selected);
                // Tab into a frame lands on its selected option; the arrows move within.
                const auto tab_stop = [option](bool on) {
                    option->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
                };
                tab_stop(c.selected);
                QObject::connect(option, &QRadioButton::toggled, option, tab_stop);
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
    // A click on an option's caption selects the option.
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const std::optional<Ctl> option = layout::OptionCaptionedBy(i);
        if (!option) continue;
        auto* caption = static_cast<CaptionLabel*>(by_name.at(layout::kControls[i].name));
        auto* button = static_cast<QRadioButton*>(Control(*option));
        caption->clicked = [button] {
            button->setFocus(Qt::MouseFocusReason);
            button->click();
        };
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
    // The run's results from the list: its menu, and a double click on a line
    // that names no file (the summary) shows the same entries there.
    const auto result_action = [this](const char* name, const QString& text,
                                      void (WindowEvents::*handler)()) {
        auto* action = new QAction(text, list_);
        action->setObjectName(QString::fromUtf8(name));
        QObject::connect(action, &QAction::triggered, form_.get(), [this, handler] {
            if (WindowEvents* events = Events()) (events->*handler)();
        });
        list_->addAction(action);
        return action;
    };
    QAction* open_output =
        result_action("open_output", QStringLiteral("出力フォルダを開く"), &WindowEvents::OnOpenOutputFolder);
    QAction* open_log = result_action("open_log", QStringLiteral("ログを開く"), &WindowEvents::OnOpenLog);
    list_->before_menu = [this, open_output, open_log] {
        const bool can = Events() && Events()->CanOpenResults();
        open_output->setEnabled(can);
        open_log->setEnabled(can);
    };
    QObject::connect(list_, &QListWidget::itemDoubleClicked, form_.get(),
                     [this](QListWidgetItem* item) {
                         const QString file = item->data(ResultList::kFileRole).toString();
                         if (file.isEmpty()) {
                             if (Events() && Events()->CanOpenResults())
                                 list_->ShowMenu(QCursor::pos());
                         } else if (Events()) {
                             Events()->OnShowFile(file.toStdString());
                         }
                     });
}

QWidget* QtWindow::Form() const { return form_.get(); }

QWidget* QtWindow::Control(Ctl c) const {
    const auto it = controls_.find(c);
    if (it == controls_.end()) throw std::logic_error("control missing from the window");
    return it->second;
}

std::string QtWindow::Caption(Ctl c) const {
    if (c == Ctl::status_l) return display_.Status();
    QWidget* w = Control(c);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    return {};
}

void QtWindow::SetCaption(Ctl c, const std::string& text) {
    if (c == Ctl::status_l) {
        display_.SetStatus(text);
        return;
    }
    QWidget* w = Control(c);
    if (c == Ctl::in_fld_n) w->setToolTip(Q(text));
    // start_b's caption starts and ends a run: the display shows all it holds.
    if (c == Ctl::start_b) display_.PaintNow();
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

void QtWindow::Repaint(Ctl c) {
    if (c == Ctl::status_l || c == Ctl::ProgressBar1 || c == Ctl::kekka_list)
        display_.Changed();
    else
        Control(c)->repaint();
}

void QtWindow::PaintStatus(const std::string& text) {
    auto* status = static_cast<QLabel*>(Control(Ctl::status_l));
    status->setText(Q(text));
    to_paint_ += status->geometry();
}

// The bar by itself paints a change only once it reaches a chunk since its
// last paint; status_l overlaps its top row and paints that row often, so
// that over many small mails its body would never move. It is painted here.
void QtWindow::PaintProgress(int step) {
    bar_->setValue(step);
    to_paint_ += bar_->geometry();
}

// The status and the bar in one paint: each is painted once, the row they
// share included.
void QtWindow::FinishPaint() {
    if (!to_paint_.isEmpty()) form_->repaint(to_paint_);
    to_paint_ = QRegion();
    list_->Append(pending_lines_);
    pending_lines_.clear();
}

// The timer runs at the next yield once its time has come.
void QtWindow::Arm(RunDisplay::Clock::duration wait) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait);
    paint_timer_.start(static_cast<int>(ms.count()) + 1);
}

void QtWindow::Disarm() { paint_timer_.stop(); }

bool QtWindow::Checked(Ctl box) const {
    return static_cast<QCheckBox*>(Control(box))->isChecked();
}

void QtWindow::SetChecked(Ctl box, bool on) { static_cast<QCheckBox*>(Control(box))->setChecked(on); }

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

void QtWindow::ListClear() {
    pending_lines_.clear();
    list_->clear();
}

void QtWindow::ListAdd(const std::string& item) { ListAddFile(item, {}); }

void QtWindow::ListAddFile(const std::string& item, const std::string& file_path) {
    pending_lines_.emplace_back(Q(item), Q(file_path));
    display_.Changed();
}

void QtWindow::SetProgressMax(float max) { display_.SetProgressMax(max); }

void QtWindow::SetProgressMin(float min) { display_.SetProgressMin(min); }

void QtWindow::SetProgressValue(float value) { display_.SetProgressValue(value); }

Answer QtWindow::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                            const std::string& title) {
    display_.PaintNow();  // the box shows over what is current
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    Q(title), Q(WithLineBreaks(text)),
                    buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                              : QMessageBox::StandardButtons(QMessageBox::Ok),
                    form_.get());
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);  // a path in a box can be copied
    if (buttons == Buttons::YesNo) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setDefaultButton(QMessageBox::Ok);
    }
    box.exec();
    TakeBackFocus();
    if (buttons == Buttons::Ok) return Answer::Ok;
    return box.clickedButton() == box.button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
}

std::string QtWindow::BrowseForFolder(const std::string& title, const std::string& initial_folder) {
    display_.PaintNow();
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

void QtWindow::Yield() {
    display_.AtYield();
    QCoreApplication::processEvents();
}

QString QtWindow::ShownFolder() const {
    return static_cast<const FolderLabel*>(Control(Ctl::in_fld_n))->Shown();
}

bool QtWindow::Idle() const { return Q(Caption(Ctl::start_b)) == kIdleCaption; }

void QtWindow::DragEntered(QDragMoveEvent* event) {
    if (Idle() && !DraggedFolder(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// A dropped folder becomes the mail folder, as if chosen in the dialog.
void QtWindow::Dropped(QDropEvent* event) {
    const QString folder = DraggedFolder(event->mimeData());
    if (!Idle() || folder.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    SetCaption(Ctl::in_fld_n, folder.toStdString());
}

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
