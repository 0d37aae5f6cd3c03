// The run behind start_b: checks, output folder, log, every mail file of the
// folder, summary, size check, settings, completion.
#pragma once

namespace mervola {

class FMain;

// The click on start_b: a stop request during a run, otherwise RunExtraction.
void StartButtonClick(FMain& f);
void RunExtraction(FMain& f);
void AbortRun(FMain& f);
void LockSettings(FMain& f);
void UnlockSettings(FMain& f);

}  // namespace mervola
