/*
 * Copies a batch into the form's tables, one column after another, then blanks the List1 rows that
 * were recognised.
 */
#include "recognition/record_batch.h"

namespace korvex {
namespace {

void appendAll(Table& table, const std::vector<std::string_view>& rows) {
  table.reserve(table.count() + rows.size());
  for (std::string_view row : rows) table.appendStored(row);
}

}  // namespace

void RecordBatch::applyTo(Form1& form) const {
  appendAll(form.List2, killers);
  appendAll(form.List3, victims);
  appendAll(form.List4, methods);
  appendAll(form.List5, flagPlayers);
  appendAll(form.List6, flagLabels);
  appendAll(form.List10, sentries);
  // Comes last because the texts appended above may be views into these very rows.
  for (std::size_t row : doneRows) form.List1.setStored(row, {});
}

}  // namespace korvex
