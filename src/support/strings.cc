// Placeholder until this subsystem is built.
#include "support/strings.h"

namespace ringstay {

void UpperCaseInPlace(std::string& s) { for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32); }
void ReverseInPlace(std::string&) {}
int RemoveChar(std::string& s, const std::string&) { return static_cast<int>(s.size()); }
int FindCharClass(const std::string&, int) { return 0; }
std::string UpperCased(std::string s) { UpperCaseInPlace(s); return s; }
std::string WithoutChar(std::string s, char c) { std::erase(s, c); return s; }

}  // namespace ringstay
