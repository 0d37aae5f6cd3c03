/*
 * Keeps a form's control state in maps filled from the layout table, with options and check boxes
 * in maps of their own, so that reads and changes work without a screen; a control absent from a
 * map reads as an empty caption, enabled, unchecked or unselected.
 */
#include "tests/support/MemoryWindow.h"

#include "form/FormLayout.h"

namespace mervola {

MemoryWindow::MemoryWindow() {
    for (const layout::Control& c : layout::kControls) {
        if (!c.ctl) continue;
        captions_[*c.ctl] = c.caption;
        enabled_[*c.ctl] = true;
        if (c.kind == layout::Kind::Option) selected_[*c.ctl] = c.selected;
        if (c.kind == layout::Kind::Check) checked_[*c.ctl] = c.selected;
    }
}

std::string MemoryWindow::Caption(Ctl c) const {
    const auto it = captions_.find(c);
    return it == captions_.end() ? std::string() : it->second;
}

void MemoryWindow::SetCaption(Ctl c, const std::string& text) { captions_[c] = text; }

bool MemoryWindow::Enabled(Ctl c) const {
    const auto it = enabled_.find(c);
    return it == enabled_.end() || it->second;
}

void MemoryWindow::SetEnabled(Ctl c, bool on) { enabled_[c] = on; }

bool MemoryWindow::Checked(Ctl box) const {
    const auto it = checked_.find(box);
    return it != checked_.end() && it->second;
}

bool MemoryWindow::Selected(Ctl option) const {
    const auto it = selected_.find(option);
    return it != selected_.end() && it->second;
}

void MemoryWindow::Select(Ctl option) {
    const Ctl frame = layout::FrameOf(option);
    // Options of other frames keep their state. An option that the layout never put in the map is
    // not added here, so it goes on reading as unselected.
    for (auto& [ctl, on] : selected_)
        if (layout::FrameOf(ctl) == frame) on = (ctl == option);
}

}  // namespace mervola
