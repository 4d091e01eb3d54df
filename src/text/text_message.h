// TEXTCOMMAND: the program that hands a text message to a gateway (gammu-smsd-inject, a
// script over an HTTP service), run as VALIDCOMMAND is. The message, which holds the
// code, goes on its standard input and nowhere else: never in its arguments, its
// environment, the log or the screen.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "io/spine.h"

namespace ringstay {

// The longest the command may take to hand the message over.
inline constexpr int kTextCommandSeconds = 30;

// TEXTMESSAGE with {code} and {bbs} (SYSNAME1) replaced.
std::string MessageText(const Settings& settings, const std::string& code);
// TEXTCOMMAND's words with {number} (the international form) and {user} (the caller's
// record number) replaced.
std::vector<std::string> TextCommandWords(const Settings& settings, const std::string& number,
                                          const std::string& user);

// Runs TEXTCOMMAND for a message with `code` to `number`, its output dropped (a gateway
// may repeat the message). Empty when it was handed over (exit status 0), else why not.
// A stop asked for meanwhile stops the command and ends the run.
std::string SendTextMessage(Spine& io, const std::string& number, const std::string& code);

}  // namespace ringstay
