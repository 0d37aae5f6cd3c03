// The layout of f_main: every control with its kind, frame, position (twips)
// and content at start. The front ends build their window from this table.
#pragma once

#include "Version.h"

#include <array>
#include <optional>
#include <string>

#include "form/Window.h"

namespace mervola::layout {

enum class Kind { Label, OpaqueLabel, CenteredLabel, Button, SmallBoldButton, Frame, Option,
                  Combo, List, Progress, Check };

struct Control {
    const char* name;
    std::optional<Ctl> ctl;  // set for the controls the engine uses
    Kind kind;
    const char* frame;       // the frame it sits in (position relative to it), or nullptr
    int left, top, width, height;  // twips
    const char* caption;
    bool selected;           // option buttons selected at start
};

inline constexpr const char* kCaption = "MervolaVer." MERVOLA_VERSION;
inline constexpr int kClientWidth = 6705;   // twips
inline constexpr int kClientHeight = 7080;
inline constexpr int kTwipsPerPixel = 15;   // at 96 dpi
inline constexpr const char* kFontFamily = "ＭＳ ゴシック";
inline constexpr double kFontPoints = 9.0;
inline constexpr double kSmallBoldPoints = 6.75;
inline constexpr const char* kInitialFolder = "c:\\";
inline constexpr int kInitialReportLevel = 1;

extern const std::array<Control, 37> kControls;

// What the extended mode adds, as the tool tip of ext_chk says it.
inline constexpr const char* kExtendedModeTip =
    "RFC 2231 の名前、そのまま書かれた UTF-8 の名前、単一パートの base64、quoted-printable、"
    "uuencode、添付メッセージも抽出します";
extern const std::array<const char*, 3> kReportLevels;

// ProgressBar1 drawn in steps: the step for value in [min, max]; a value
// beyond the range shows a full (or empty) bar.
inline constexpr int kProgressSteps = 10000;
int ProgressStep(float min, float max, float value);

const Control& Find(Ctl ctl);
// The option whose caption is the label kControls[index] (the label right
// after it, in its frame, on its line), or none.
std::optional<Ctl> OptionCaptionedBy(std::size_t index);
// The frame an option button belongs to.
Ctl FrameOf(Ctl option);

}  // namespace mervola::layout
