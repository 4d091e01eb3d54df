// The run's close, after the password or the no-connection entry: the goodbye file, the
// commit of a validation, and the end with its exit code.
#pragma once

#include <optional>
#include <string>

#include "app/run_phase.h"
#include "app/valid_command.h"
#include "io/caller_record_file.h"
#include "io/spine.h"
#include "phone/number_choice.h"
#include "record/caller_record.h"

namespace ringstay {

// The close, as the phase the password left (validated, refused, or no connection): the
// goodbye file, for a validated caller the commit (the phase then committed) and the
// validation command, the closing texts with the caller's copy of `bannerLine1`, then
// the outcome recorded.
[[noreturn]] void FinishRun(Spine& io, RunPhase& phase, NumberChoice& number, CallerRecord& record,
                            const std::string& bannerLine1);
// FinishRun's last steps, with nothing more for the caller: the phase closing, the port
// released, the outcome entry (the run's last) and the exit code, 0 only when the
// validation was committed.
[[noreturn]] void RecordOutcome(Spine& io, RunPhase& phase);
// A validation made true on file, as one step under the directory's exclusive lock: the
// directory searched again for what other nodes recorded since the check, the caller's
// record appended, the upgrade saved. Nothing in it polls. A duplicate ends the run with
// code 4, a failure with code 1, each with the files as they were before. Returns what
// is on file.
ValidationOnFile CommitValidation(Spine& io, NumberChoice& number, CallerRecord& record);
// Security level, time limit and flags of a validated caller, saved when configured;
// its progress lines go to the local screen only. Returns why the save failed.
std::optional<RecordSaveFailure> UpgradeCaller(Spine& io, CallerRecord& record);

}  // namespace ringstay
