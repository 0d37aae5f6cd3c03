// A window whose controls live in memory, initialised from the form's layout.
// The tests' scripted window builds on it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "form/Window.h"

namespace mervola {

class MemoryWindow : public Window {
public:
    MemoryWindow();

    std::string Caption(Ctl c) const override;
    void SetCaption(Ctl c, const std::string& text) override;
    bool Enabled(Ctl c) const override;
    void SetEnabled(Ctl c, bool on) override;
    void Repaint(Ctl) override {}
    bool Selected(Ctl option) const override;
    void Select(Ctl option) override;
    int ComboIndex() const override { return combo_index_; }
    void SetComboIndex(int index) override { combo_index_ = index; }
    bool Checked(Ctl box) const override;
    void SetChecked(Ctl box, bool on) override { checked_[box] = on; }
    void ListClear() override {
        list_.clear();
        list_files_.clear();
    }
    void ListAdd(const std::string& item) override {
        list_.push_back(item);
        list_files_.resize(list_.size());
    }
    // Through ListAdd, so that a window built on this one sees every line.
    void ListAddFile(const std::string& item, const std::string& file_path) override {
        const std::size_t before = list_.size();
        ListAdd(item);
        if (list_.size() > before) list_files_.back() = file_path;
    }
    void SetProgressMax(float max) override { progress_max_ = max; }
    void SetProgressMin(float min) override { progress_min_ = min; }
    void SetProgressValue(float value) override { progress_value_ = value; }
    std::string BrowseForFolder(const std::string&, const std::string&) override { return {}; }
    void Yield() override {}
    void Quit() override { quit_ = true; }

    const std::vector<std::string>& List() const { return list_; }
    // The file each line of List() names, "" for a line that names none.
    const std::vector<std::string>& ListFiles() const { return list_files_; }
    float ProgressMax() const { return progress_max_; }
    float ProgressMin() const { return progress_min_; }
    float ProgressValue() const { return progress_value_; }
    bool QuitCalled() const { return quit_; }

private:
    std::map<Ctl, std::string> captions_;
    std::map<Ctl, bool> enabled_;
    std::map<Ctl, bool> selected_;
    int combo_index_ = -1;
    std::map<Ctl, bool> checked_;
    std::vector<std::string> list_;
    std::vector<std::string> list_files_;
    float progress_max_ = 100;
    float progress_min_ = 0;
    float progress_value_ = 0;
    bool quit_ = false;
};

}  // namespace mervola
