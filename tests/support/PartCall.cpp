#include "tests/support/PartCall.h"

#include "mail/B64Table.h"
#include "mail/ExtractPart.h"
#include "mail/ScanMailFile.h"
#include "platform/Folder.h"
#include "tests/support/TempDir.h"

namespace mervola::test {

PartCall::PartCall(const std::string& mail_base) {
    BuildB64Table(st.b64_table);
    window.Select(Ctl::mt_o);
    folder::CreateFolder(OutFolder());
    st.out_folder = OutFolder();
    NewMail(mail_base);
}

void PartCall::NewMail(const std::string& mail_base) {
    st.mail_base = mail_base;
    st.used_names = "?";
    st.untitled_no = 0;
}

ReportCode PartCall::Run(const std::vector<std::string>& part_lines, int depth,
                         const std::string& boundary) {
    return RunBytes(CrLf(part_lines), depth, boundary);
}

ReportCode PartCall::RunBytes(const std::string& after_delimiter, int depth,
                              const std::string& boundary) {
    dir.Write("m.eml", "--" + boundary + "\r\n" + after_delimiter);
    form.mail.Open(dir.Join("m.eml"));
    st.line_no = 0;
    ReadMailLine(form);
    st.depth = depth;
    st.boundaries[depth] = boundary;
    prefix_ = st.mail_base + ".eml(0000001)->";
    st.report_msg = prefix_;
    const ReportCode code = ExtractPart(form);
    form.mail.Close();
    return code;
}

std::string PartCall::Text() const {
    return st.report_msg.rfind(prefix_, 0) == 0 ? st.report_msg.substr(prefix_.size())
                                                : "<prefix lost>" + st.report_msg;
}

}  // namespace mervola::test
