// FormulaCaches: the byte budget, the CLOCK hand and the byte estimates of the engine's formula caches.
#include "evaluador/FormulaCaches.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {
namespace {

// One element of an unordered map: the node the table allocates, plus its share of the bucket array.
template <typename Element>
constexpr std::size_t kTableElementBytes = HeapBlockBytes(sizeof(void*) + sizeof(Element) + sizeof(std::size_t)) +
                                           sizeof(void*);

// The hand's ring holds one entry per element; a vector is on average a third larger than what it holds.
constexpr std::size_t kRingBytes = 2 * sizeof(void*) * 4 / 3;

// A vector's block, or nothing while it has never allocated.
template <typename T>
std::size_t VectorHeapBytes(const std::vector<T>& v) {
  return v.capacity() == 0 ? 0 : HeapBlockBytes(v.capacity() * sizeof(T));
}

std::size_t NodeBytes(const ClassificationNode& node) {
  // make_shared puts the control block (two counts and a vtable pointer) beside the node.
  return HeapBlockBytes(sizeof(ClassificationNode) + 2 * sizeof(void*)) + VectorHeapBytes(node.parts) +
         VectorHeapBytes(node.pairs) + VectorHeapBytes(node.arguments) + StringHeapBytes(node.name) +
         StringHeapBytes(node.key);
}

}  // namespace

std::size_t FormulaTextHash::SampledHash(std::string_view text) noexcept {
  constexpr std::size_t kEdge = 256;    // the head and the tail, where formulas of one template differ most
  constexpr std::size_t kStretch = 32;  // each sample in between
  constexpr std::size_t kStretches = 8;
  std::size_t h = HashText(text.substr(0, kEdge)) ^ (text.size() * 0x9E3779B97F4A7C15ULL);
  const auto mix = [&h](std::string_view part) {
    h = (h ^ HashText(part)) * 0x100000001B3ULL;
    h ^= h >> 29;
  };
  mix(text.substr(text.size() - kEdge));
  for (std::size_t k = 1; k < kStretches; ++k) mix(text.substr(k * (text.size() - kStretch) / kStretches, kStretch));
  return h;
}

std::size_t StringHeapBytes(const std::string& text) {
  // The short-string buffer lives inside the object; past it the string owns a block of capacity + 1 bytes.
  const std::string empty;
  return text.capacity() <= empty.capacity() ? 0 : HeapBlockBytes(text.capacity() + 1);
}

std::size_t ValueHeapBytes(const Value& value) {
  switch (value.kind()) {
    case Kind::Text: return StringHeapBytes(value.Text());
    case Kind::Array: {
      const Array& elements = *value.ArrayRef();
      std::size_t bytes = HeapBlockBytes(sizeof(Array) + 2 * sizeof(void*)) + VectorHeapBytes(elements.items());
      for (const Value& element : elements) bytes += ValueHeapBytes(element);
      return bytes;
    }
    case Kind::Hash: {
      const Hash& hash = *value.HashRef();
      std::size_t bytes = HeapBlockBytes(sizeof(Hash) + 2 * sizeof(void*)) + VectorHeapBytes(hash.entries());
      for (const auto& [key, entry] : hash) bytes += StringHeapBytes(key) + ValueHeapBytes(entry);
      return bytes;
    }
    default: return 0;
  }
}

// ---- Held texts ------------------------------------------------------------------------------------------------

const HeldTexts::Holder* HeldTexts::Containing(std::string_view text) const {
  const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  if (auto after = byAddress_.upper_bound(text.data()); after != byAddress_.begin()) {
    const Holder& held = std::prev(after)->second.text;
    if (address(text.data()) >= address(held->data()) &&
        address(text.data()) + text.size() <= address(held->data()) + held->size()) {
      return &held;
    }
  }
  return nullptr;
}

std::pair<HeldTexts::Holder, std::string_view> HeldTexts::Hold(std::string_view text) const {
  if (const Holder* held = Containing(text)) return {*held, text};
  auto copy = std::make_shared<const std::string>(text);
  const std::string_view inside(*copy);
  return {std::move(copy), inside};
}

// The string object shares a block with its control block (make_shared); a long text has a block of its own.
// The registry's tree node comes on top.
std::size_t HeldTexts::Bytes(const std::string& text) {
  return HeapBlockBytes(sizeof(std::string) + 2 * sizeof(void*)) + StringHeapBytes(text) +
         HeapBlockBytes(4 * sizeof(void*) + sizeof(std::pair<const char* const, Record>));
}

std::size_t HeldTexts::Use(const Holder& text) {
  auto [at, added] = byAddress_.try_emplace(text->data(), Record{text, 0});
  ++at->second.uses;
  return added ? Bytes(*text) : 0;
}

std::size_t HeldTexts::Release(const std::string& text) {
  auto at = byAddress_.find(text.data());
  if (at == byAddress_.end() || --at->second.uses > 0) return 0;
  const std::size_t bytes = Bytes(text);
  byAddress_.erase(at);  // the caller still holds the text, so this frees nothing under it
  return bytes;
}

// ---- Entries -----------------------------------------------------------------------------------------------------

void FormulaCaches::Track(Table table, void* element, Mark& mark) {
  mark.recent = false;
  ring_.push_back(RingEntry{table, element});
  bytes_ += mark.bytes;
}

// Only views into held texts are entered by position, each entry keeping its text alive, so a position found
// there can only be those same bytes.
ClassificationNodePtr FormulaCaches::KnownClassification(std::string_view text) {
  const bool byPosition = text.size() >= kLongText;
  if (byPosition) {
    if (const ClassificationNodePtr* known = FindByPosition(text)) return *known;
  }
  const ClassificationNodePtr* cached = FindClassification(text);
  if (cached == nullptr) return nullptr;
  ClassificationNodePtr found = *cached;  // taken before adding anything: an addition may evict the entry
  if (byPosition) {
    if (const HeldTexts::Holder* held = texts_.Containing(text)) AddPosition(text, found, *held);
  }
  return found;
}

void FormulaCaches::RememberClassification(std::string_view text, const ClassificationNodePtr& node) {
  AddClassification(text, node);
  if (text.size() >= kLongText) AddPosition(text, node, node->source);
}

void FormulaCaches::AddClassification(std::string_view text, const ClassificationNodePtr& node) {
  const std::size_t bytes = kTableElementBytes<ClassificationTable::value_type> + kRingBytes + NodeBytes(*node);
  MakeRoom(bytes);
  auto [at, added] = classifications_.try_emplace(text, ClassificationSlot{node, Mark{bytes, true}});
  if (!added) return;
  bytes_ += texts_.Use(node->source);
  Track(Table::Classification, &*at, at->second.mark);
}

void FormulaCaches::AddPosition(std::string_view text, const ClassificationNodePtr& node, HeldTexts::Holder holder) {
  // The node is charged again: once its classification is evicted, this entry may be all that holds it.
  const std::size_t bytes = kTableElementBytes<PositionTable::value_type> + kRingBytes + NodeBytes(*node);
  MakeRoom(bytes);
  auto [at, added] =
      positions_.try_emplace(Position{text.data(), text.size()}, PositionSlot{node, holder, Mark{bytes, true}});
  if (!added) return;
  bytes_ += texts_.Use(holder);
  Track(Table::Position, &*at, at->second.mark);
}

FormulaCaches::PlanSlot* FormulaCaches::FindPlanSlot(std::string_view strippedText) {
  RecentPlan& recent = recentPlans_[RecentPlanIndex(strippedText.data())];
  if (recent.at == strippedText.data() && recent.element != nullptr && SameText(recent.element->first, strippedText)) {
    recent.element->second.mark.recent = true;
    return &recent.element->second;
  }
  auto found = plans_.find(strippedText);
  if (found == plans_.end()) return nullptr;
  found->second.mark.recent = true;
  recent = RecentPlan{strippedText.data(), &*found};
  return &found->second;
}

void FormulaCaches::ForgetRecentPlan(const PlanTable::value_type* element) {
  for (RecentPlan& recent : recentPlans_) {
    if (recent.element == element) recent = RecentPlan{};
  }
}

FormulaCaches::PlanSlot& FormulaCaches::AddPlan(std::string_view key, HeldTexts::Holder holder,
                                                std::shared_ptr<const HashAttachment> compiled, std::size_t planBytes) {
  const std::size_t bytes = kTableElementBytes<PlanTable::value_type> + kRingBytes + planBytes;
  MakeRoom(bytes);
  Value plan = compiled != nullptr ? Value() : Value(false);
  auto [at, added] = plans_.try_emplace(key, PlanSlot{std::move(plan), holder, Mark{bytes, true}, std::move(compiled)});
  if (added) {
    bytes_ += texts_.Use(holder);
    Track(Table::Plan, &*at, at->second.mark);
  }
  return at->second;
}

// Nothing is evicted here, so the entry and what it handed out stay valid; the next addition makes room.
void FormulaCaches::Charge(PlanSlot& slot, std::size_t bytes) {
  slot.mark.bytes += bytes;
  bytes_ += bytes;
}

void FormulaCaches::AttachForm(PlanSlot& slot, std::shared_ptr<const HashAttachment> form, std::size_t formBytes) {
  slot.form = std::move(form);
  Charge(slot, formBytes);
  MakeRoom(0);
}

// ---- Eviction ----------------------------------------------------------------------------------------------------

void FormulaCaches::SetLimit(std::size_t bytes) {
  limit_ = bytes;
  MakeRoom(0);
}

void FormulaCaches::MakeRoom(std::size_t incoming) {
  if (limit_ == kUnlimited) return;
  while (!ring_.empty() && bytes_ + incoming > limit_) EvictOne();
}

FormulaCaches::Mark& FormulaCaches::MarkOf(const RingEntry& entry) const {
  switch (entry.table) {
    case Table::Classification: return static_cast<ClassificationTable::value_type*>(entry.element)->second.mark;
    case Table::Position: return static_cast<PositionTable::value_type*>(entry.element)->second.mark;
    case Table::Plan: break;
  }
  return static_cast<PlanTable::value_type*>(entry.element)->second.mark;
}

// Second chance: a marked entry loses its mark and is passed over; the first unmarked one goes. The last
// entry of the ring takes the evicted one's place, just behind where the hand will be.
void FormulaCaches::EvictOne() {
  for (;;) {
    if (hand_ >= ring_.size()) hand_ = 0;
    Mark& mark = MarkOf(ring_[hand_]);
    if (!mark.recent) break;
    mark.recent = false;
    ++hand_;
  }
  const RingEntry victim = ring_[hand_];
  ring_[hand_] = ring_.back();
  ring_.pop_back();
  Erase(victim);
}

// The entry's handles are moved out before its texts are released, so that a text is freed, if at all, only
// once the tables no longer point into it.
void FormulaCaches::Erase(const RingEntry& entry) {
  switch (entry.table) {
    case Table::Classification: {
      auto* element = static_cast<ClassificationTable::value_type*>(entry.element);
      const ClassificationNodePtr node = std::move(element->second.node);
      const std::string_view key = element->first;
      bytes_ -= element->second.mark.bytes;
      classifications_.erase(key);
      bytes_ -= texts_.Release(*node->source);
      return;
    }
    case Table::Position: {
      auto* element = static_cast<PositionTable::value_type*>(entry.element);
      const HeldTexts::Holder text = std::move(element->second.text);
      const Position key = element->first;
      bytes_ -= element->second.mark.bytes;
      positions_.erase(key);
      bytes_ -= texts_.Release(*text);
      return;
    }
    case Table::Plan: {
      auto* element = static_cast<PlanTable::value_type*>(entry.element);
      const HeldTexts::Holder text = std::move(element->second.text);
      const std::string_view key = element->first;
      bytes_ -= element->second.mark.bytes;
      RetireIfRunning(element->second.form);
      ForgetRecentPlan(element);
      plans_.erase(key);
      bytes_ -= texts_.Release(*text);
      return;
    }
  }
}

void FormulaCaches::Clear() {
  if (!running_.empty()) {
    for (auto& [text, slot] : plans_) RetireIfRunning(slot.form);
  }
  ring_.clear();
  hand_ = 0;
  classifications_.clear();
  positions_.clear();
  plans_.clear();
  recentPlans_.fill(RecentPlan{});
  texts_.Clear();
  bytes_ = 0;
}

void FormulaCaches::RetireIfRunning(std::shared_ptr<const HashAttachment>& form) {
  if (form == nullptr || running_.empty()) return;
  const auto found = std::find(running_.begin(), running_.end(), form.get());
  if (found == running_.end()) return;
  retired_.push_back({static_cast<std::size_t>(found - running_.begin()) + 1, std::move(form)});
}

void FormulaCaches::ReleaseRetired() {
  std::erase_if(retired_, [open = running_.size()](const RetiredForm& kept) { return kept.level > open; });
}

}  // namespace corvane
