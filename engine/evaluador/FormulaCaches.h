// FormulaCaches: the engine's memory of formula analysis, held within a byte budget.
//
// Classifying a formula text and building its plan is done once per distinct text and remembered, so that a
// report that evaluates the same fields for every record pays for the analysis once. Hosts also write record
// values into formula texts ("Name: " + "Smith123"), so the number of distinct texts can grow with the number
// of records, and each one costs a few kilobytes of analysis. The caches therefore keep to a byte budget and
// forget the entries not used lately. Forgetting changes no result: a forgotten text is simply classified
// or planned again when it is met.
//
// What is remembered:
//   classifications  exact text -> classification node
//   positions        (address, length) inside a held text -> classification node; long texts only, so that a
//                    part met again is found without hashing its bytes
//   plans            stripped text -> plan hash, or false for a text without plan
//   held texts       the formula texts that entries point into, one copy shared by a formula and its parts
//
// Eviction is one CLOCK (second chance) over the entries of the three tables. A hit sets the entry's mark,
// nothing more; when the budget is exceeded, the hand clears marks until it finds an unmarked entry and
// evicts it. An entry joins unmarked: it earns its second chance by being met again. (Joining marked, every
// entry would be marked when the budget is first reached, and the hand would clear them all in one sweep and
// then take the oldest, the formulas met on every record among them.) A formula evaluated for every record is
// marked again before the hand comes round, so a flood of one-off texts sweeps past it. A held text is not an
// entry: it is charged while some entry uses it and goes with the last of them.
//
// Safety: everything leaves the caches as an owning handle (nodes and texts by shared_ptr, plans as Values
// whose compiled form the evaluator holds while it runs), so evicting an entry that a running evaluation
// still uses only drops the caches' share. Two references are handed out: the plan answered by AddPlan and
// FindPlanSlot, valid until the next entry is added; and the compiled form a RunScope runs, valid until the
// scope ends (an entry evicted or cleared meanwhile hands that form to the caches until then).
//
// Bytes are estimated once per entry, when it is added, from the sizes of the structures it allocates
// (tests compare the estimate with the heap's own count).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "value/Value.h"

namespace corvane {

struct ClassificationNode;
using ClassificationNodePtr = std::shared_ptr<const ClassificationNode>;

// Hashes a formula text so that the caches can be searched with a view of the text, without building a string.
//
// A long text is hashed from its length and a fixed number of sampled stretches rather than from every byte:
// the tables hash each key again whenever they grow, and the levels of a nested formula are keys of hundreds
// of kilobytes each. Equal texts still hash alike; texts that differ only between the samples just share a
// bucket and are told apart by comparison.
struct FormulaTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return text.size() <= kWholeTextBytes ? HashText(text) : SampledHash(text);
  }
  static constexpr std::size_t kWholeTextBytes = 1024;
  [[nodiscard]] static std::size_t SampledHash(std::string_view text) noexcept;
};

// The heap block glibc's malloc hands out for a request of `bytes`: an 8-byte header, 16-byte steps, 32 at least.
[[nodiscard]] constexpr std::size_t HeapBlockBytes(std::size_t bytes) {
  const std::size_t block = (bytes + 8 + 15) & ~std::size_t{15};
  return block < 32 ? 32 : block;
}
// The heap bytes a string holds beyond its own object (nothing while it fits the short-string buffer).
[[nodiscard]] std::size_t StringHeapBytes(const std::string& text);
// The heap bytes a value holds beyond its own object: texts, and arrays and hashes with all they contain.
[[nodiscard]] std::size_t ValueHeapBytes(const Value& value);

// The formula texts the caches point into. A part of a formula is a view into the text of the formula it was
// cut from, so a formula nested k deep is held once, not k times in ever shorter copies.
class HeldTexts {
 public:
  using Holder = std::shared_ptr<const std::string>;

  // The registered text that `text` lies inside, or nullptr.
  [[nodiscard]] const Holder* Containing(std::string_view text) const;
  // A holder of `text` and the view of `text` inside it: the registered text it lies inside, or a new copy,
  // which is registered once an entry uses it.
  [[nodiscard]] std::pair<Holder, std::string_view> Hold(std::string_view text) const;
  // An entry starts or stops using a text. A text is registered (and charged) from its first use to its
  // last; the answer is the bytes charged or released by the call.
  std::size_t Use(const Holder& text);
  std::size_t Release(const std::string& text);

  [[nodiscard]] std::size_t size() const { return byAddress_.size(); }
  void Clear() { byAddress_.clear(); }

 private:
  struct Record {
    Holder text;
    std::size_t uses = 0;
  };
  [[nodiscard]] static std::size_t Bytes(const std::string& text);
  // Distinct live strings never overlap, so the text starting at or before an address is the only candidate.
  std::map<const char*, Record, std::less<>> byAddress_;
};

class FormulaCaches {
 public:
  struct PlanSlot;
  static constexpr std::size_t kDefaultLimit = std::size_t{32} << 20;  // 32 MiB
  static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

  FormulaCaches() = default;
  // The hand's ring points at the tables' own elements.
  FormulaCaches(const FormulaCaches&) = delete;
  FormulaCaches& operator=(const FormulaCaches&) = delete;

  // ---- Lookups: a hit marks the entry as recently used; the answer stays valid until the next addition ---
  // From this length on a text is also found by its position inside a held text, without hashing its bytes
  // again. Short texts hash faster than the position map would pay off.
  static constexpr std::size_t kLongText = 256;
  // The classification remembered for a text, looked up by position first when it is long (a long text found
  // by its bytes is entered by position too, when it lies inside a held text), or nothing.
  [[nodiscard]] ClassificationNodePtr KnownClassification(std::string_view text);
  // Remembers a new classification; `text` lies inside the node's own held text.
  void RememberClassification(std::string_view text, const ClassificationNodePtr& node);

  [[nodiscard]] const ClassificationNodePtr* FindClassification(std::string_view text) {
    auto found = classifications_.find(text);
    if (found == classifications_.end()) return nullptr;
    found->second.mark.recent = true;
    return &found->second.node;
  }
  // Only views into held texts are entered by position (see AddPosition), so a view found here is those bytes.
  [[nodiscard]] const ClassificationNodePtr* FindByPosition(std::string_view text) {
    auto found = positions_.find(Position{text.data(), text.size()});
    if (found == positions_.end()) return nullptr;
    found->second.mark.recent = true;
    return &found->second.node;
  }
  [[nodiscard]] PlanSlot* FindPlanSlot(std::string_view strippedText);

  // ---- Additions: each makes room first, so the entry added is never the one evicted for it ---------------
  // `text` lies inside the node's own held text.
  void AddClassification(std::string_view text, const ClassificationNodePtr& node);
  // `text` lies inside `holder`, which the entry keeps alive: while the entry exists no other bytes can occupy
  // that address.
  void AddPosition(std::string_view text, const ClassificationNodePtr& node, HeldTexts::Holder holder);
  // `key` lies inside `holder`; `planBytes` is the heap the plan holds. The answer stays valid until the next
  // addition.
  // `compiled` is the text's compiled plan, or nullptr when it has none.
  PlanSlot& AddPlan(std::string_view key, HeldTexts::Holder holder, std::shared_ptr<const HashAttachment> compiled,
                    std::size_t planBytes);
  // Charges an entry for what it came to hold since it was added (a plan hash made on request). Evicts
  // nothing: the entry stays valid, and the next addition makes room.
  void Charge(PlanSlot& slot, std::size_t bytes);
  // Keeps the compiled form of a text without plan in its entry; may evict that very entry to make room.
  void AttachForm(PlanSlot& slot, std::shared_ptr<const HashAttachment> form, std::size_t formBytes);

  // A formula evaluated per record runs the compiled form of its slot without taking a share of it: a share
  // costs two atomic operations per formula and record. Each scope names the form it runs; an entry that goes
  // while its form runs hands the form to the caches, which let it go when that form's scope ends.
  class RunScope {
   public:
    explicit RunScope(FormulaCaches& caches) : caches_(caches) { caches_.running_.push_back(nullptr); }
    ~RunScope() {
      caches_.running_.pop_back();
      if (!caches_.retired_.empty()) caches_.ReleaseRetired();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    // Names the form this scope runs, before anything may evict its entry.
    void Runs(const HashAttachment& form) { caches_.running_.back() = &form; }

   private:
    FormulaCaches& caches_;
  };
  // Inside a RunScope: keeps a form that no entry holds (its entry went while it was built) until the innermost
  // scope ends.
  void KeepUntilRunEnds(std::shared_ptr<const HashAttachment> form) {
    retired_.push_back({running_.size(), std::move(form)});
  }

  [[nodiscard]] HeldTexts& texts() { return texts_; }
  [[nodiscard]] const HeldTexts& texts() const { return texts_; }

  // Keeps a text registered while a plan is being built for it, so that the parts classified meanwhile point
  // into it instead of copying it.
  class TextPin {
   public:
    TextPin(FormulaCaches& caches, HeldTexts::Holder text) : caches_(caches), text_(std::move(text)) {
      caches_.bytes_ += caches_.texts_.Use(text_);
    }
    ~TextPin() { caches_.bytes_ -= caches_.texts_.Release(*text_); }
    TextPin(const TextPin&) = delete;
    TextPin& operator=(const TextPin&) = delete;

   private:
    FormulaCaches& caches_;
    HeldTexts::Holder text_;
  };

  // ---- Budget ------------------------------------------------------------------------------------------------
  // Lowering the limit evicts at once. kUnlimited never evicts.
  void SetLimit(std::size_t bytes);
  [[nodiscard]] std::size_t limit() const { return limit_; }
  // The estimated bytes held by every entry and by the texts they use.
  [[nodiscard]] std::size_t bytes() const { return bytes_; }
  [[nodiscard]] std::size_t entries() const { return ring_.size(); }
  void Clear();

  // ---- Tables, read-only, for the engine's public members, tools and tests --------------------------------
  struct Mark {
    std::size_t bytes = 0;  // estimated when the entry was added
    bool recent = false;    // set by every hit, cleared by the passing hand
  };
  struct ClassificationSlot {
    ClassificationNodePtr node;
    Mark mark;
  };
  struct PlanSlot {
    // The plan hash; nil until report code or a tool asks for it (it is then made from `form`); false for a
    // text without plan.
    mutable Value plan;
    HeldTexts::Holder text;  // holds the key
    Mark mark;
    // A text with a plan: its compiled plan. A text without: its compiled form, once evaluated as a formula.
    std::shared_ptr<const HashAttachment> form;
    [[nodiscard]] bool HasPlan() const { return !plan.IsLogical(); }
    // The plan hash, made from the compiled plan when first asked for (FormulaPlans.cpp).
    [[nodiscard]] const Value& PlanValue() const;
  };
  using ClassificationTable =
      std::unordered_map<std::string_view, ClassificationSlot, FormulaTextHash, std::equal_to<>>;
  using PlanTable = std::unordered_map<std::string_view, PlanSlot, FormulaTextHash, std::equal_to<>>;
  [[nodiscard]] const ClassificationTable& classifications() const { return classifications_; }
  [[nodiscard]] const PlanTable& plans() const { return plans_; }
  [[nodiscard]] std::size_t positions() const { return positions_.size(); }

 private:
  struct Position {
    const char* at;
    std::size_t size;
    friend bool operator==(const Position&, const Position&) = default;
  };
  struct PositionHash {
    std::size_t operator()(const Position& p) const noexcept {
      return std::hash<const char*>()(p.at) ^ (p.size * 0x9E3779B97F4A7C15ULL);
    }
  };
  struct PositionSlot {
    ClassificationNodePtr node;
    HeldTexts::Holder text;  // holds the bytes at the position
    Mark mark;
  };
  using PositionTable = std::unordered_map<Position, PositionSlot, PositionHash>;

  // One entry in the order the hand visits them: its table and its element there (elements of an unordered
  // map stay where they are until erased).
  enum class Table : std::uint8_t { Classification, Position, Plan };
  struct RingEntry {
    Table table;
    void* element;
  };

  void MakeRoom(std::size_t incoming);
  void EvictOne();
  [[nodiscard]] Mark& MarkOf(const RingEntry& entry) const;
  void Erase(const RingEntry& entry);
  void Track(Table table, void* element, Mark& mark);

  // Report code evaluates the same few formulas record after record, each from a string of its own. The plan
  // entries last found are remembered by the address of the text asked for; a hit is confirmed by comparing the
  // bytes with the entry's key, so a caller's string rewritten in place is never taken for the formula it held.
  // Elements of the plan table stay where they are until erased, and erasing one forgets it here.
  struct RecentPlan {
    const char* at = nullptr;
    PlanTable::value_type* element = nullptr;
  };
  static constexpr std::size_t kRecentPlans = 16;  // the index below takes the top four bits
  [[nodiscard]] static std::size_t RecentPlanIndex(const char* at) {
    // Multiplied so that strings whose addresses differ only in their high bits still spread.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(at) * 0x9E3779B97F4A7C15ULL) >> 60);
  }
  void ForgetRecentPlan(const PlanTable::value_type* element);

  ClassificationTable classifications_;
  PositionTable positions_;
  PlanTable plans_;
  std::array<RecentPlan, kRecentPlans> recentPlans_{};
  HeldTexts texts_;
  std::vector<RingEntry> ring_;
  std::size_t hand_ = 0;
  std::size_t bytes_ = 0;
  std::size_t limit_ = kDefaultLimit;
  // A form kept past its entry until the scope at `level` ends (scopes counted from 1, the outermost).
  struct RetiredForm {
    std::size_t level;
    std::shared_ptr<const HashAttachment> form;
  };
  // An entry's form that is running goes to `retired_`; one that is not is freed with the entry.
  void RetireIfRunning(std::shared_ptr<const HashAttachment>& form);
  void ReleaseRetired();

  std::vector<const HashAttachment*> running_;  // the form each open RunScope runs, outermost first
  std::vector<RetiredForm> retired_;            // at most one per open scope, plus forms whose entry went early
};

// A read-only view of one of the caches' tables as text -> cached thing, for the engine's public members.
// It reads the tables through a pointer, so it may be made before the caches themselves are constructed.
template <typename Slot, typename Mapped, const Mapped& (*Get)(const Slot&)>
class FormulaCacheView {
 public:
  using Map = std::unordered_map<std::string_view, Slot, FormulaTextHash, std::equal_to<>>;
  using Getter = const Map& (FormulaCaches::*)() const;

  class iterator {
   public:
    using value_type = std::pair<std::string_view, const Mapped&>;
    iterator() = default;
    explicit iterator(typename Map::const_iterator at) : at_(at) {}
    value_type operator*() const { return {at_->first, Get(at_->second)}; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    friend bool operator==(const iterator&, const iterator&) = default;

   private:
    typename Map::const_iterator at_;
  };

  FormulaCacheView(const FormulaCaches* caches, Getter getter) : caches_(caches), getter_(getter) {}

  [[nodiscard]] std::size_t size() const { return map().size(); }
  [[nodiscard]] bool empty() const { return map().empty(); }
  [[nodiscard]] bool contains(std::string_view text) const { return map().contains(text); }
  [[nodiscard]] const Mapped& at(std::string_view text) const {
    auto found = map().find(text);
    if (found == map().end()) throw std::out_of_range("formula not cached");
    return Get(found->second);
  }
  [[nodiscard]] iterator begin() const { return iterator(map().begin()); }
  [[nodiscard]] iterator end() const { return iterator(map().end()); }

 private:
  [[nodiscard]] const Map& map() const { return (caches_->*getter_)(); }
  const FormulaCaches* caches_;
  Getter getter_;
};

inline const ClassificationNodePtr& NodeOfSlot(const FormulaCaches::ClassificationSlot& slot) { return slot.node; }
inline const Value& PlanOfSlot(const FormulaCaches::PlanSlot& slot) { return slot.PlanValue(); }
using ClassificationCacheView = FormulaCacheView<FormulaCaches::ClassificationSlot, ClassificationNodePtr, &NodeOfSlot>;
using PlanCacheView = FormulaCacheView<FormulaCaches::PlanSlot, Value, &PlanOfSlot>;

}  // namespace corvane
