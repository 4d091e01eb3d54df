// A serial device driven with termios: the only module that touches termios settings
// and the modem lines.
#pragma once

#include <termios.h>

#include <string>

#include "platform/serial/serial_stream.h"

namespace ringstay {

// The settings a line gets when it is opened: raw data, CLOCAL, HUPCL off; speed and
// format untouched.
void MakeRawModemLine(termios& settings);
// Speed, word length, parity and stop bits; an unknown speed leaves the speed as it was.
void ApplyLineParameters(termios& settings, const LineParameters& parameters);

class DeviceLine : public StreamLine {
 public:
  // Takes over `fd`, a terminal opened with O_RDWR | O_NONBLOCK | O_NOCTTY, and sets it
  // up for data: raw, CLOCAL, HUPCL off; its speed and format stay as they were. `name`
  // goes into the failure text.
  static LineOpening Adopt(int fd, const std::string& name);
  // Puts back the settings the line had when it was adopted, but with HUPCL off, so
  // that this close cannot drop DTR: DTR stays as the run left it.
  ~DeviceLine() override;

  size_t QueuedBytes() override;  // TIOCOUTQ
  int BitsPerSecond() const override { return bitsPerSecond_; }
  bool Carrier() override;  // TIOCM_CD; a pseudo-terminal has no modem lines: never
  void SetDtr(bool on) override;
  void SetParameters(const LineParameters& parameters) override;
  void PurgeInput() override;
  void AbandonOutput() override;

 private:
  DeviceLine(int fd, const termios& adopted, int bitsPerSecond)
      : StreamLine(fd), adopted_(adopted), bitsPerSecond_(bitsPerSecond) {}
  void AwaitWire();  // until what the line holds, its FIFO too, has left it

  termios adopted_;    // as the BBS (or getty) left the line
  int bitsPerSecond_;  // for the drain estimate
};

}  // namespace ringstay
