// The run's display of a window: status_l, ProgressBar1 and the lines waiting
// for kekka_list, as the engine set them. They are painted together, at most
// once per throttle interval; a change that has to wait is painted by a
// call the toolkit arms (a timer), or at the next yield once it is due.
#pragma once

#include <string>

#include "form/PaintThrottle.h"

namespace mervola {

class RunDisplay {
public:
    using Clock = PaintThrottle::Clock;
    using Now = Clock::time_point (*)();

    // What the toolkit paints, within the call that paints (not at the next
    // pass of its event loop). A paint is any of the first two, then the last.
    class Painter {
    public:
        virtual void PaintStatus(const std::string& text) = 0;
        // step: 0 to layout::kProgressSteps.
        virtual void PaintProgress(int step) = 0;
        // Ends the paint: the lines appended since the last one go in, and
        // what the calls before changed is on the screen.
        virtual void FinishPaint() = 0;
        // Arms one call of RunDisplay::Due after wait, from the event loop;
        // Disarm takes it back.
        virtual void Arm(Clock::duration wait) = 0;
        virtual void Disarm() = 0;

    protected:
        ~Painter() = default;
    };

    explicit RunDisplay(Painter& painter, Now now = &Clock::now) : painter_(painter), now_(now) {}

    const std::string& Status() const { return status_; }
    void SetStatus(const std::string& text);
    void SetProgressMin(float min);
    void SetProgressMax(float max);
    void SetProgressValue(float value);
    // Lines were appended, or the engine asked for a repaint.
    void Changed();

    // Paints now, outside the throttle (before a box, at a run's start and
    // end); it does not hold back the next due paint.
    void PaintNow();
    // The armed call.
    void Due();
    // Before the events of a yield run: a waiting change that is due is painted.
    void AtYield();

private:
    Painter& painter_;
    Now now_;
    PaintThrottle throttle_;
    bool armed_ = false;
    std::string status_;
    std::string painted_status_;
    float min_ = 0, max_ = 100, value_ = 0;
    int painted_step_ = 0;
};

}  // namespace mervola
