// Escaping of byte texts for the operator's terminal.
#include "admin/display_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/terminal/cp437.h"

namespace ringstay {

namespace {
// Builds the shown text byte by byte through a chain in which the named escapes come before the
// general one, so a line feed gives \n and not \x0A. Printable and Quoted differ only in the flag
// for quotes.
std::string Escaped(const std::string& bytes, bool quoted) {
  std::string shown;
  for (char original : bytes) {
    const auto ch = static_cast<uint8_t>(original);
    if (ch == '\r') {
      shown += "\\r";
    } else if (ch == '\n') {
      shown += "\\n";
    } else if (ch == '\t') {
      shown += "\\t";
    } else if (ch == '\\') {
      shown += "\\\\";
    } else if (quoted && ch == '"') {
      shown += "\\\"";
    } else if (ch < 32 || ch == 127) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      shown += hex;
    } else if (ch < 128) {
      shown += static_cast<char>(ch);
    } else {
      shown += Utf8(Cp437ToUnicode(ch));
    }
  }
  return shown;
}
}  // namespace

std::string Printable(const std::string& bytes) { return Escaped(bytes, false); }

std::string Quoted(const std::string& bytes) { return "\"" + Escaped(bytes, true) + "\""; }

// A backslash also rules out the plain form, so C:\DOS is shown in quotes with the backslash
// doubled.
std::string ShownValue(const std::string& bytes) {
  bool plain = !bytes.empty() && bytes.front() != ' ' && bytes.back() != ' ';
  for (char original : bytes) {
    const auto ch = static_cast<uint8_t>(original);
    if (ch < 32 || ch == 127 || ch == '"' || ch == '\\') plain = false;
  }
  return plain ? Printable(bytes) : Quoted(bytes);
}

}  // namespace ringstay
