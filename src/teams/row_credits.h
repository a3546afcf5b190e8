#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "data/flag_credits.h"
#include "data/form1.h"

namespace korvex {

// GetFlagInfo's credit for each row of the roster or the team tables. A row
// whose name is in the kill table takes the credit the form keeps for that
// name (Form1::killNameCredits); the few others, rows an earlier analysis
// left, are credited among themselves.
class RowCredits {
 public:
  // ids[r] is row r's number in the kill index or NameIds::kNone, and
  // nameOf(r) its name, asked only of rows without a number. The form's
  // credits must not change while this is used.
  RowCredits(Form1& form, std::span<const std::uint32_t> ids,
             const std::function<std::string_view(std::size_t)>& nameOf);

  const FlagCredits::Credit& of(std::size_t row) const {
    const std::uint32_t id = ids_[row];
    return id != NameIds::kNone ? shared_.credit(id) : others_->credit(otherOf_[row]);
  }

  // The number of row's credit, below count(), and the credit of a number:
  // rows mostly share a few credits (with millions of rows, most the empty
  // one), so a walk over them works out what it needs of each credit once.
  std::uint32_t number(std::size_t row) const {
    const std::uint32_t id = ids_[row];
    if (id != NameIds::kNone) [[likely]] return shared_.creditNumber(id);
    return static_cast<std::uint32_t>(shared_.creditCount() + others_->creditNumber(otherOf_[row]));
  }
  std::size_t count() const { return shared_.creditCount() + (others_ ? others_->creditCount() : 0); }
  const FlagCredits::Credit& numbered(std::uint32_t number) const {
    const std::size_t shared = shared_.creditCount();
    return number < shared ? shared_.numbered(number)
                           : others_->numbered(static_cast<std::uint32_t>(number - shared));
  }

 private:
  const FlagCredits& shared_;
  std::span<const std::uint32_t> ids_;
  std::vector<std::uint32_t> otherOf_;  // by row without a number: its place among the others
  std::optional<FlagCredits> others_;
};

}  // namespace korvex
