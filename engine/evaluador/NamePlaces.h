// Where names held by long-lived structures (a simple accumulator's operands) were last found in a record.
// Report code passes record after record of one layout, so a name sits where it sat before: a small table,
// indexed by where the name's text lives, remembers the position as a hint. A hint is used only when the key
// there is the name itself, so a stale one (another record layout, a name since freed and its storage reused)
// costs nothing but the lookup it saves; what is found is always what FindVariable finds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "value/Value.h"

namespace corvane {

class NamePlaces {
 public:
  // FindVariable of the name: the exact key first, then the loose match (which is not remembered).
  [[nodiscard]] const Value* Find(const Hash& variables, std::string_view name) {
    Slot& slot = slots_[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % kSlots];
    const std::vector<Hash::Entry>& entries = variables.entries();
    if (slot.name == name.data() && slot.at < entries.size() && SameText(entries[slot.at].first, name)) {
      return &entries[slot.at].second;
    }
    const std::size_t at = variables.Position(name);
    if (at == Hash::npos) return HashLookup(variables, name);
    slot = {name.data(), static_cast<std::uint32_t>(at)};
    return &entries[at].second;
  }

 private:
  struct Slot {
    const char* name = nullptr;
    std::uint32_t at = 0;
  };
  static constexpr std::size_t kSlots = 64;
  std::array<Slot, kSlots> slots_{};
};

}  // namespace corvane
