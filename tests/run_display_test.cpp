/*
 * Checks how RunDisplay spaces out painting, without a toolkit or real time. A test moves a
 * hand-set clock, changes the status or the bar, and compares the paints recorded by a fake
 * painter. No timer runs here: the painter only notes that a call was armed, and the test stands
 * in for that call with Due(), or reaches a paint through AtYield() or PaintNow().
 */
#include "form/RunDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "form/FormLayout.h"

namespace mervola {
namespace {

using namespace std::chrono_literals;
using Clock = RunDisplay::Clock;

// At namespace scope because the display takes the clock as a plain function, which can carry no
// state of its own.
Clock::time_point now_for_test{};
Clock::time_point TestNow() { return now_for_test; }

// What a toolkit would put on the screen, one entry per paint.
class RecordingPainter final : public RunDisplay::Painter {
public:
    std::vector<std::string> paints;  // "status:<text>", "bar:<step>", "list"
    // Arm calls less Disarm calls. Due() called by a test does not lower it, so a second arming
    // after Due() reads 2.
    int armed = 0;
    Clock::duration armed_wait{};

    void PaintStatus(const std::string& text) override { paints.push_back("status:" + text); }
    void PaintProgress(int step) override { paints.push_back("bar:" + std::to_string(step)); }
    void FinishPaint() override { paints.push_back("list"); }
    void Arm(Clock::duration wait) override {
        ++armed;
        armed_wait = wait;
    }
    void Disarm() override { --armed; }
    // Empties the record, so each expectation sees only the paints since the previous Take().
    std::vector<std::string> Take() { return std::exchange(paints, {}); }
};

class RunDisplayTest : public ::testing::Test {
protected:
    // The clock outlives a single test, so each one sets it back to the same instant.
    RunDisplayTest() { now_for_test = Clock::time_point{} + 10s; }
    void Advance(Clock::duration d) { now_for_test += d; }

    // Must stay declared before display, which is constructed with a reference to it.
    RecordingPainter painter;
    RunDisplay display{painter, &TestNow};
};

constexpr int kHalf = layout::kProgressSteps / 2;

TEST_F(RunDisplayTest, TheBarIsPaintedWithTheStatusAtEveryDuePaint) {
    // The value is still 0, so the bar stays at step 0 and the paint holds no "bar:" entry.
    display.SetProgressMax(10);
    EXPECT_EQ(painter.Take(), (std::vector<std::string>{"list"}));  // first change: painted at once
    Advance(PaintThrottle::kInterval);
    display.SetStatus("抽出中(5->10)");
    display.SetProgressValue(5);
    // the status paints at once; the bar, changed within the same interval, waits for the armed call
    EXPECT_EQ(painter.Take(), (std::vector<std::string>{"status:抽出中(5->10)", "list"}));
    ASSERT_EQ(painter.armed, 1);
    EXPECT_EQ(painter.armed_wait, PaintThrottle::kInterval);
    Advance(PaintThrottle::kInterval);
    display.Due();
    EXPECT_EQ(painter.Take(), (std::vector<std::string>{"bar:" + std::to_string(kHalf), "list"}));
    // the call came: the next waiting change arms another
    Advance(1ms);
    display.SetProgressValue(6);
    EXPECT_TRUE(painter.Take().empty());
    EXPECT_EQ(painter.armed, 2);
}

TEST_F(RunDisplayTest, ChangesWithinAnIntervalArmOneCallAndPaintTheLatest) {
    display.SetProgressMax(4);  // paints
    painter.Take();
    // The four changes span 20ms in total, which has to stay within one interval for nothing to be
    // painted.
    for (int i = 1; i <= 4; ++i) {
        Advance(5ms);
        display.SetStatus("抽出中(" + std::to_string(i) + "->4)");
        display.SetProgressValue(static_cast<float>(i));
    }
    EXPECT_TRUE(painter.Take().empty());
    EXPECT_EQ(painter.armed, 1);
    // The wait was set by the first change, 5ms after the paint; the later three leave that call
    // as it is.
    EXPECT_EQ(painter.armed_wait, PaintThrottle::kInterval - 5ms);
    Advance(PaintThrottle::kInterval);
    display.Due();
    EXPECT_EQ(painter.Take(),
              (std::vector<std::string>{"status:抽出中(4->4)",
                                        "bar:" + std::to_string(layout::kProgressSteps), "list"}));
}

TEST_F(RunDisplayTest, AYieldPaintsAWaitingChangeOnlyOnceItIsDue) {
    display.SetProgressMax(2);
    painter.Take();
    Advance(1ms);
    display.SetProgressValue(1);
    display.AtYield();
    EXPECT_TRUE(painter.Take().empty());
    Advance(PaintThrottle::kInterval);
    display.AtYield();
    EXPECT_EQ(painter.Take(), (std::vector<std::string>{"bar:" + std::to_string(kHalf), "list"}));
}

TEST_F(RunDisplayTest, APaintBeforeABoxShowsWhatIsCurrentAndTakesBackTheCall) {
    display.SetProgressMax(2);
    painter.Take();
    Advance(1ms);
    display.SetStatus("チェック中(1->2)");
    display.PaintNow();
    EXPECT_EQ(painter.Take(), (std::vector<std::string>{"status:チェック中(1->2)", "list"}));
    EXPECT_EQ(painter.armed, 0);
    // what was painted is not painted again
    display.PaintNow();
    // With nothing changed, PaintNow() still finishes a paint, hence the lone "list".
    EXPECT_EQ(painter.Take(), (std::vector<std::string>{"list"}));
}

TEST_F(RunDisplayTest, AValueBeyondTheRangeShowsAFullOrEmptyBar) {
    display.SetProgressMax(3);
    painter.Take();
    // A full interval makes the next change paint at once; otherwise Take() would be empty and
    // front() invalid.
    Advance(PaintThrottle::kInterval);
    display.SetProgressValue(7);
    EXPECT_EQ(painter.Take().front(), "bar:" + std::to_string(layout::kProgressSteps));
    Advance(PaintThrottle::kInterval);
    display.SetProgressValue(-1);
    EXPECT_EQ(painter.Take().front(), "bar:0");
}

}  // namespace
}  // namespace mervola
