/*
 * Writes chunks on a background task; finish() waits for it, then passes the first write error to
 * the publish callback.
 */
#include "loading/later_log_output.h"

#include <utility>

#include "io/text_file.h"

namespace korvex {

LaterLogOutput::~LaterLogOutput() {
  try {
    finish();
  } catch (...) {
  }
}

void LaterLogOutput::start(int fd, std::vector<Chunk> chunks, Publish publish) {
  fd_ = fd;
  chunks_ = std::move(chunks);
  publish_ = std::move(publish);
  // Its own lane: "unknown.txt" is written beside it, not after it.
  writing_.emplace([this] { write(); }, 1);
}

void LaterLogOutput::write() {
  for (const Chunk& chunk : chunks_) {
    // Once a write fails, the remaining chunks are skipped.
    if (!error_) error_ = writeAt(fd_, chunk.at, chunk.bytes);
  }
}

void LaterLogOutput::finish() {
  if (!writing_) return;
  writing_->wait();
  // Emptied before publishing: should publish throw, a later finish() returns at once.
  writing_.reset();
  const Publish publish = std::move(publish_);
  publish_ = nullptr;
  chunks_.clear();
  publish(error_);
}

}  // namespace korvex
