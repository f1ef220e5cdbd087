// The compiled forms of the formula texts evaluated lately, found by where their text lives. Report code
// passes the same formula texts record after record, each from the same storage, so a small table indexed by
// the text's address finds the form without hashing the text or looking it up in the caches. An entry holds
// its form and is used only when the text at that address is, byte for byte, the text the form was compiled
// from; anything else (another text, a buffer reused for new text) is simply a miss.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace corvane {

struct CompiledPlan;

class RecentForms {
 public:
  struct Entry {
    const char* data = nullptr;
    std::size_t size = 0;
    std::shared_ptr<const CompiledPlan> form;
    bool planned = false;  // the form is the text's plan (run one level below the text, as plans are)
  };

  // The entry of exactly this text at exactly this address, or nullptr.
  [[nodiscard]] const Entry* Find(std::string_view text) const;
  // `form` was compiled from `text`, which is its own held text (not a stripped part of it).
  void Remember(std::string_view text, std::shared_ptr<const CompiledPlan> form, bool planned);
  void Clear();

 private:
  static constexpr std::size_t kEntries = 64;
  [[nodiscard]] static std::size_t SlotOf(std::string_view text);
  std::array<Entry, kEntries> entries_{};
};

}  // namespace corvane
