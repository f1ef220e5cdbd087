#include "evaluador/RecentForms.h"

#include <cstdint>
#include <cstring>

#include "evaluador/CompiledForm.h"

namespace corvane {

std::size_t RecentForms::SlotOf(std::string_view text) {
  return ((reinterpret_cast<std::uintptr_t>(text.data()) >> 4) ^ text.size()) % kEntries;
}

const RecentForms::Entry* RecentForms::Find(std::string_view text) const {
  const Entry& entry = entries_[SlotOf(text)];
  if (entry.data != text.data() || entry.size != text.size() || entry.form == nullptr) return nullptr;
  if (entry.form->text.size() != text.size() || std::memcmp(entry.form->text.data(), text.data(), text.size()) != 0) {
    return nullptr;
  }
  return &entry;
}

void RecentForms::Remember(std::string_view text, std::shared_ptr<const CompiledPlan> form, bool planned) {
  entries_[SlotOf(text)] = {text.data(), text.size(), std::move(form), planned};
}

void RecentForms::Clear() { entries_.fill(Entry{}); }

}  // namespace corvane
