/*
 * Gives the rows without a kill index number consecutive places in a second credit table, built
 * only when such rows exist.
 */
#include "teams/row_credits.h"

namespace korvex {

RowCredits::RowCredits(Form1& form, std::span<const std::uint32_t> ids,
                       const std::function<std::string_view(std::size_t)>& nameOf)
    : shared_(form.killNameCredits()), ids_(ids) {
  std::vector<std::string_view> others;
  for (std::size_t r = 0; r < ids_.size(); ++r) {
    if (ids_[r] != NameIds::kNone) continue;
    // Rows that have a number keep a 0 here, which is never read.
    if (otherOf_.empty()) otherOf_.assign(ids_.size(), 0);
    otherOf_[r] = static_cast<std::uint32_t>(others.size());
    others.push_back(nameOf(r));
  }
  if (!others.empty()) others_.emplace(form.flagEventIndex(), others);
}

}  // namespace korvex
