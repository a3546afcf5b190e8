/*
 * Sends the first reported failure to the sink as a Stop message; later ones return early until
 * reset().
 */
#include "io/messages.h"

namespace korvex {

void SideFileProblems::report(const std::filesystem::path& file, const std::string& reason) {
  if (reported_) return;
  reported_ = true;
  sink_->showMessage({"Cannot write the side file " + file.string() + ": " + reason,
                      MessageIcon::Stop, file, reason});
}

}  // namespace korvex
