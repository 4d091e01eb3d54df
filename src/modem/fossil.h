// The one place that knows the FOSSIL requests: every routine is one or more
// FossilCall requests on the configured port.
#pragma once

#include <cstdint>
#include <string>

#include "app/program.h"

namespace ringstay {

uint16_t FossilCall(Program& p, uint16_t request);
// Whether the line's bytes reach a person, through a modem that is on line: the caller
// who started the door until the call-back lets the line go, and the caller who
// answered the call-back.
bool CallerOnLine(const Program& p);
void FossilOpen(Program& p);  // ends the run with code 6 when no driver answers
void FossilClose(Program& p);
void SetLineParameters(Program& p, uint8_t lineParameters);
void HangUp(Program& p);
void PurgeInput(Program& p);
void SendToModem(Program& p, const std::string& text);
void WaitOutputSent(Program& p);
bool CarrierPresent(Program& p);
bool PeekChar(Program& p);
uint8_t ReceiveChar(Program& p);
bool TransmitChar(Program& p, uint8_t ch);  // false when the driver refused it
void PollLocalKey(Program& p);
void LocalWriteChar(Program& p, uint8_t ch);

}  // namespace ringstay
