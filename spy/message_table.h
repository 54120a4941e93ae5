// The message table of the spy's log: each standard message with its name,
// its filter group and how its parameters read in words, kept as rows (the
// way a spy keeps its tables), and the naming of the others: registered
// messages, WM_USER+n, WM_APP+n, hex.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "spy/message_log.h"

namespace spy {

// A message's standard name ("WM_SIZE", "EM_SETSEL", "LVM_GETITEMW", ...)
// and its group; a message without one is named by its number in hex.
// Registered messages (0xC000 to 0xFFFF) are named by `registered_name`,
// the system's name of that registered message or format ("" when it has
// none).
struct MessageName {
  std::string name;
  MessageGroup group = MessageGroup::kOther;
};
MessageName NameMessage(uint32_t message, const std::function<std::string(uint32_t)>& registered_name = {});

// The parameters in words, for the messages a programmer reads most:
// sizes and points, keys by name (`key_name`: the key-code table's names,
// "" for none), command and notification codes, texts and style changes.
// Empty for any other message.
std::string DecodeParameters(const LogEntry& entry, const std::function<std::string(int)>& key_name = {});

// Style bits by their WS_ names, joined with " | "; bits without a name in
// hex.
std::string WindowStyleNames(uint32_t style);

}  // namespace spy
