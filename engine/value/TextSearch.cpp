#include "value/TextSearch.h"

#include <string.h>  // memmem: the C library's two-way search, linear in both lengths

#include <algorithm>
#include <string>

namespace corvane {

std::size_t FindText(std::string_view text, std::string_view sought, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  if (sought.empty()) return from;
  const std::string_view rest = text.substr(from);
  const void* at = memmem(rest.data(), rest.size(), sought.data(), sought.size());
  return at == nullptr ? std::string_view::npos
                       : from + static_cast<std::size_t>(static_cast<const char*>(at) - rest.data());
}

// The last occurrence is the first one in both texts read backwards.
std::size_t FindLastText(std::string_view text, std::string_view sought) {
  if (sought.size() <= 1 || sought.size() > text.size()) return text.rfind(sought);
  const std::string backwardsText(text.rbegin(), text.rend());
  const std::string backwardsSought(sought.rbegin(), sought.rend());
  const std::size_t at = FindText(backwardsText, backwardsSought);
  return at == std::string_view::npos ? at : text.size() - at - sought.size();
}

}  // namespace corvane
