#include "form/RunDisplay.h"

#include "form/FormLayout.h"

namespace mervola {

void RunDisplay::SetStatus(const std::string& text) {
    status_ = text;
    Changed();
}

void RunDisplay::SetProgressMin(float min) {
    min_ = min;
    Changed();
}

void RunDisplay::SetProgressMax(float max) {
    max_ = max;
    Changed();
}

void RunDisplay::SetProgressValue(float value) {
    value_ = value;
    Changed();
}

void RunDisplay::Changed() {
    if (throttle_.Ask(now_())) {
        PaintNow();
        return;
    }
    if (armed_) return;
    armed_ = true;
    painter_.Arm(throttle_.Wait(now_()));
}

// The bar is painted with the status, not left to the event loop: under load
// the loop's own paint of it comes too late or not at all.
void RunDisplay::PaintNow() {
    if (armed_) {
        armed_ = false;
        painter_.Disarm();
    }
    if (status_ != painted_status_) {
        painted_status_ = status_;
        painter_.PaintStatus(status_);
    }
    const int step = layout::ProgressStep(min_, max_, value_);
    if (step != painted_step_) {
        painted_step_ = step;
        painter_.PaintProgress(step);
    }
    painter_.FinishPaint();
}

void RunDisplay::Due() {
    armed_ = false;
    throttle_.Painted(now_());
    PaintNow();
}

void RunDisplay::AtYield() {
    if (throttle_.Pending() && throttle_.Wait(now_()) == Clock::duration::zero()) {
        throttle_.Painted(now_());
        PaintNow();
    }
}

}  // namespace mervola
