// Record: a variable hash whose keys are fixed once and whose values are replaced by position.
//
// Replacing a value in place keeps the hash's key identity, so the positions a held plan remembered for
// each name stay valid record after record.
#include <stdexcept>
#include <string>

#include "corvane/corvane.hpp"

namespace corvane {

Record::Record(std::initializer_list<std::string_view> fields) : variables_(Value::NewHash()) {
  for (const std::string_view field : fields) variables_.HashRef()->Set(field, Value());
}

Record::Record(const std::vector<std::string>& fields) : variables_(Value::NewHash()) {
  for (const std::string& field : fields) variables_.HashRef()->Set(field, Value());
}

std::size_t Record::size() const { return variables_.HashRef()->size(); }

std::size_t Record::index(std::string_view name) const {
  const std::size_t position = variables_.HashRef()->Position(name);
  return position == Hash::npos ? npos : position;
}

Record& Record::set(std::size_t field, Value value) {
  auto& entries = variables_.HashRef()->MutableEntries();
  if (field >= entries.size()) throw std::out_of_range("record field " + std::to_string(field));
  entries[field].second = std::move(value);
  return *this;
}

const Value& Record::get(std::size_t field) const {
  const auto& entries = variables_.HashRef()->entries();
  if (field >= entries.size()) throw std::out_of_range("record field " + std::to_string(field));
  return entries[field].second;
}

Record& Record::clear() {
  for (auto& entry : variables_.HashRef()->MutableEntries()) entry.second = Value();
  return *this;
}

}  // namespace corvane
