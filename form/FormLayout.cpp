/*
 * Holds the window's controls and report level texts as constant tables, and answers lookups over
 * them. A control is found by its Ctl, a caption label leads back to the option button it
 * describes, and an option leads to its frame. The label lookup works purely from row order, frame
 * and top position in the table, while the frame lookup is a separate switch that has to agree
 * with the table. Progress values are turned into whole bar steps independently of the tables.
 */
#include "form/FormLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace mervola::layout {

using K = Kind;

// Row order matters: each option is directly followed by its label, with the same frame and top,
// or OptionCaptionedBy no longer pairs them. Each of the three option frames starts with one
// option selected. The row count is part of the type, so a new row also changes the declaration in
// the header.
const std::array<Control, 37> kControls = {{
    {"in_fld_l", {}, K::Label, nullptr, 240, 240, 2295, 255, "対象メールフォルダ選択", false},
    {"in_fld_n", Ctl::in_fld_n, K::OpaqueLabel, nullptr, 2640, 240, 3495, 255, kInitialFolder, false},
    {"in_fld_b", Ctl::in_fld_b, K::SmallBoldButton, nullptr, 6120, 240, 375, 255, "..", false},
    {"atr_l", {}, K::Label, nullptr, 240, 820, 2295, 255, "メールファイル拡張子", false},
    {"atr_fr", Ctl::atr_fr, K::Frame, nullptr, 2640, 600, 3855, 495, "", false},
    {"eml_o", Ctl::eml_o, K::Option, "atr_fr", 120, 240, 255, 180, "", true},
    {"eml_l", {}, K::Label, "atr_fr", 480, 240, 495, 255, "eml", false},
    {"txt_o", Ctl::txt_o, K::Option, "atr_fr", 1080, 240, 255, 180, "", false},
    {"txt_l", {}, K::Label, "atr_fr", 1440, 240, 495, 255, "txt", false},
    {"alm_o", Ctl::alm_o, K::Option, "atr_fr", 2040, 240, 255, 180, "", false},
    {"alm_l", {}, K::Label, "atr_fr", 2400, 240, 495, 255, "alm", false},
    {"comment_ll", {}, K::Label, nullptr, 240, 1395, 2295, 255, "抽出ファイル出力フォルダ", false},
    {"comment_l", {}, K::OpaqueLabel, nullptr, 2640, 1320, 3855, 375,
     "対象メールフォルダ内にout+拡張子+MTかTMのフォルダを作成し、保存されます。", false},
    {"mttm_l", {}, K::Label, nullptr, 240, 2150, 2295, 255, "抽出ファイル名設定方法", false},
    {"mttm_fr", Ctl::mttm_fr, K::Frame, nullptr, 2640, 1800, 3855, 855, "", false},
    {"mt_o", Ctl::mt_o, K::Option, "mttm_fr", 120, 240, 255, 180, "", true},
    {"mt_l", {}, K::Label, "mttm_fr", 480, 240, 2895, 255, "メールファイル名_添付ファイル名", false},
    {"tm_o", Ctl::tm_o, K::Option, "mttm_fr", 120, 600, 255, 180, "", false},
    {"tm_l", {}, K::Label, "mttm_fr", 480, 600, 2895, 255, "添付ファイル名_メールファイル名", false},
    {"rep_lebel_l", {}, K::Label, nullptr, 240, 2920, 2295, 255, "結果報告レベル", false},
    {"rep_lebel_cb", Ctl::rep_lebel_cb, K::Combo, nullptr, 2640, 2880, 3855, 300, "", false},
    {"fchk_l", {}, K::Label, nullptr, 240, 3450, 2295, 615,
     "メールファイルと抽出した添付ファイルサイズを比較(指定の%未満について報告)", false},
    {"sikii_fr", Ctl::sikii_fr, K::Frame, nullptr, 2640, 3240, 3855, 855, "", false},
    {"s0_o", Ctl::s0_o, K::Option, "sikii_fr", 120, 240, 255, 180, "", false},
    {"s0_l", {}, K::Label, "sikii_fr", 480, 240, 1215, 375, "比較しない", false},
    {"s50_o", Ctl::s50_o, K::Option, "sikii_fr", 120, 600, 255, 180, "", true},
    {"s50_l", {}, K::Label, "sikii_fr", 480, 600, 375, 255, "50%", false},
    {"s60_o", Ctl::s60_o, K::Option, "sikii_fr", 1080, 600, 255, 180, "", false},
    {"s60_l", {}, K::Label, "sikii_fr", 1440, 600, 375, 255, "60%", false},
    {"s70_o", Ctl::s70_o, K::Option, "sikii_fr", 2040, 600, 255, 180, "", false},
    {"s70_l", {}, K::Label, "sikii_fr", 2400, 600, 375, 255, "70%", false},
    {"ext_chk", Ctl::ext_chk, K::Check, nullptr, 2640, 4200, 3855, 255, "拡張モード", false},
    {"start_b", Ctl::start_b, K::Button, nullptr, 240, 4680, 2175, 495, "抽出開始", false},
    {"status_l", Ctl::status_l, K::CenteredLabel, nullptr, 2640, 4680, 2895, 255, "", false},
    {"ProgressBar1", Ctl::ProgressBar1, K::Progress, nullptr, 2640, 4920, 2895, 255, "", false},
    {"end_b", Ctl::end_b, K::Button, nullptr, 5760, 4680, 735, 495, "終了", false},
    {"kekka_list", Ctl::kekka_list, K::List, nullptr, 240, 5400, 6255, 1500, "", false},
}};

// The position of a text is the report level the run receives, so reordering changes what a saved
// level means.
const std::array<const char*, 3> kReportLevels = {
    "報告しない（ログファイルのみ）",
    "重要なエラーのみ報告",
    "すべて報告（対象メール100通まで）",
};

int ProgressStep(float min, float max, float value) {
    const double span = static_cast<double>(max) - min;
    // An empty or reversed range gives 0 instead of a division by zero. With min 0, max 3 and
    // value 1, the share is 0.333 and the step 3333.
    const double share = span > 0 ? (static_cast<double>(value) - min) / span : 0.0;
    return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * kProgressSteps));
}

const Control& Find(Ctl ctl) {
    // Rows without a ctl hold an empty optional, which equals no Ctl, so plain labels are passed
    // over.
    for (const Control& c : kControls)
        if (c.ctl == ctl) return c;
    throw std::logic_error("control missing from the layout");
}

std::optional<Ctl> OptionCaptionedBy(std::size_t index) {
    // Index 0 has no row before it, and index - 1 would wrap around.
    if (index == 0 || index >= kControls.size()) return std::nullopt;
    const Control& label = kControls[index];
    const Control& option = kControls[index - 1];
    // Both frames are checked for null before strcmp reads them. Index 6 (eml_l) follows eml_o in
    // atr_fr at top 240 and yields eml_o; index 3 (atr_l) follows a button and yields none.
    if (label.kind != Kind::Label || option.kind != Kind::Option || !label.frame ||
        !option.frame || std::strcmp(option.frame, label.frame) != 0 || label.top != option.top)
        return std::nullopt;
    return option.ctl;
}

// Repeats the frame column of kControls as Ctl values, so an option added there needs a case here,
// or this throws.
Ctl FrameOf(Ctl option) {
    switch (option) {
        case Ctl::eml_o: case Ctl::txt_o: case Ctl::alm_o: return Ctl::atr_fr;
        case Ctl::mt_o: case Ctl::tm_o: return Ctl::mttm_fr;
        case Ctl::s0_o: case Ctl::s50_o: case Ctl::s60_o: case Ctl::s70_o: return Ctl::sikii_fr;
        default: throw std::logic_error("not an option button");
    }
}

}  // namespace mervola::layout
