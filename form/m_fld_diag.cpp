/*
 * Lets the user pick the mail folder shown in in_fld_n and works out the program's directory once.
 */
#include "form/m_fld_diag.h"

#include "form/f_main.h"
#include "platform/System.h"

namespace mervola {

void ChooseMailFolder(FMain& f) {
    const std::string remembered = f.ui.Caption(Ctl::in_fld_n);
    const std::string chosen = f.ui.BrowseForFolder("メールフォルダ指定", remembered);
    f.ui.SetCaption(Ctl::in_fld_n, chosen.empty() ? remembered : chosen);
}

const std::string& AppDir() {
    static const std::string dir = [] {
        std::string d = sys::SettingsDirectory();
        // An empty directory becomes a lone separator, and one that ends in a separator gets no
        // second.
        if (d.empty() || d.back() != sys::kPathSep) d += sys::kPathSep;
        return d;
    }();
    return dir;
}

}  // namespace mervola
