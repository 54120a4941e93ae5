// The key-code table: the Chinese name of a key code, as the tools' key-code
// lookup shows it and the spy's message log reads key messages.
#pragma once

#include <string>

namespace core {

// The Chinese name of a key code, empty when it has none.
std::string KeyName(int key_code);

}  // namespace core
