// f_main with Qt Widgets: the controls built from the form's layout table,
// modal message boxes, the desktop's folder dialog and the yield. Every Qt
// type of the program stays in this folder.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QRegion>
#include <QString>
#include <QTimer>

#include "form/RunDisplay.h"
#include "form/Window.h"

class QCloseEvent;
class QComboBox;
class QDragMoveEvent;
class QDropEvent;
class QListWidget;
class QProgressBar;
class QWidget;

namespace mervola {

class QtWindow final : public Window, private RunDisplay::Painter {
public:
    QtWindow();
    ~QtWindow() override;
    QtWindow(const QtWindow&) = delete;
    QtWindow& operator=(const QtWindow&) = delete;

    std::string Caption(Ctl c) const override;
    void SetCaption(Ctl c, const std::string& text) override;
    bool Enabled(Ctl c) const override;
    void SetEnabled(Ctl c, bool on) override;
    void Repaint(Ctl c) override;
    bool Selected(Ctl option) const override;
    void Select(Ctl option) override;
    int ComboIndex() const override;
    void SetComboIndex(int index) override;
    bool Checked(Ctl box) const override;
    void SetChecked(Ctl box, bool on) override;
    void ListClear() override;
    void ListAdd(const std::string& item) override;
    void ListAddFile(const std::string& item, const std::string& file_path) override;
    void SetProgressMax(float max) override;
    void SetProgressMin(float min) override;
    void SetProgressValue(float value) override;
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& title) override;
    std::string BrowseForFolder(const std::string& title,
                                const std::string& initial_folder) override;
    void Yield() override;
    void Quit() override;

    // Shows the window and makes it the active one; its first activation
    // raises the events' OnActivate.
    void Show();

    // The window and its controls (each named after its entry of the layout).
    QWidget* Form() const;
    QWidget* Control(Ctl c) const;
    // Whether the program has been asked to end (end_b, an accepted close).
    bool QuitRequested() const { return quit_requested_; }

    // The text in_fld_n shows in its width: the folder elided in the middle.
    QString ShownFolder() const;

private:
    class FormWidget;
    class ResultList;
    class FolderLabel;
    friend class FormWidget;

    void Build();
    void ConnectButtons();
    void Activated();
    void TakeBackFocus();
    void CloseRequested(QCloseEvent* event);
    void EndProgram();
    // RunDisplay::Painter
    void PaintStatus(const std::string& text) override;
    void PaintProgress(int step) override;
    void FinishPaint() override;
    void Arm(RunDisplay::Clock::duration wait) override;
    void Disarm() override;
    bool Idle() const;
    void DragEntered(QDragMoveEvent* event);
    void Dropped(QDropEvent* event);

    std::unique_ptr<QWidget> form_;
    std::map<Ctl, QWidget*> controls_;
    QComboBox* combo_ = nullptr;
    ResultList* list_ = nullptr;
    QProgressBar* bar_ = nullptr;
    // The run's display as the engine set it, painted through its throttle.
    RunDisplay display_{*this};
    QTimer paint_timer_;
    QRegion to_paint_;  // of the form, for the paint's end
    std::vector<std::pair<QString, QString>> pending_lines_;  // text, file
    bool quit_requested_ = false;
};

}  // namespace mervola
