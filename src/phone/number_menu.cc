// Placeholder until this subsystem is built.
#include "phone/number_menu.h"

namespace ringstay {

void ChooseNumber(Program&) {}

}  // namespace ringstay
