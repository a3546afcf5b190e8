#include "loading/piece_walk.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <cstring>
#include <memory>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/column_room.h"
#include "data/page_memory.h"
#include "io/read_file.h"
#include "loading/stripped_copy.h"
#include "loading/screening.h"

namespace korvex {
namespace {

constexpr std::size_t kBlock = 256 * 1024;

// The first CR or LF in [p, end), or end; the bytes after end up to
// kLinePadding may be read.
const char* findBreak(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; p < end; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto breaks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
    if (breaks != 0) return std::min(p + __builtin_ctz(breaks), end);
  }
  return end;
#else
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
#endif
}

// The read buffer, with kLinePadding bytes after it that are never part of
// a line (the first of them is written: a break after the bytes read).
class Buffer {
 public:
  Buffer() { allocate(kBlock); }
  char* data() { return data_.get(); }
  std::size_t capacity() const { return capacity_; }
  // Twice the room, the first `keep` bytes kept: for a line longer than the buffer.
  void grow(std::size_t keep) {
    std::unique_ptr<char[]> old = std::move(data_);
    allocate(capacity_ * 2);
    std::memcpy(data_.get(), old.get(), keep);
  }

 private:
  void allocate(std::size_t capacity) {
    // Zeroed once, so that the padding is never unwritten memory.
    data_ = std::make_unique<char[]>(capacity + kLinePadding);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

// Fills [into, into + length) from the log at offset; false on a failure or
// when the file holds fewer bytes than the log's size says.
bool fill(const LogBytes& log, std::uint64_t offset, char* into, std::size_t length, PieceLoad& piece) {
  if (log.fd < 0) {
    std::memcpy(into, log.memory + offset, length);
    return true;
  }
  int error = 0;
  const std::size_t got = readBytesAt(log.fd, into, log.start + offset, length, error);
  if (error != 0) {
    piece.status = PieceLoad::Status::Failed;
    piece.error = error;
    return false;
  }
  if (got < length) {
    piece.status = PieceLoad::Status::Shrunk;
    return false;
  }
  return true;
}

// Lets go of the whole pages of [from, to) of a log in memory that was given
// away; returns where the pages let go end (from when none). Each piece lets
// go only of bytes from its first line on, which no other piece reads for
// its lines.
std::uint64_t letGo(const LogBytes& log, std::uint64_t from, std::uint64_t to) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  if (!log.given || to <= from) return from;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(log.memory);
  const std::uintptr_t first = (base + from + page - 1) / page * page;
  const std::uintptr_t last = (base + to) / page * page;
  if (last <= first) return from;
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  return last - base;
#else
  (void)log;
  (void)to;
  return from;
#endif
}

// Where the bytes of the lines that begin in [.., end) stop for a log in
// memory: after the first break at or after the byte before end, where the
// next piece's first line begins (or at the log's end). The bytes from
// there on are the next piece's to rewrite.
std::uint64_t linesEnd(const LogBytes& log, std::uint64_t end) {
  if (end == 0) return 0;
  const char* const bytes = log.memory;
  for (std::uint64_t at = end - 1; at < log.size; ++at) {
    if (bytes[at] == '\n' || bytes[at] == '\r') return at + 1;
  }
  return log.size;
}

class LineLoader {
 public:
  LineLoader(RowRecognizer* recognizer, PieceLoad& piece) : recognizer_(recognizer), piece_(piece) {}

  void line(const char* text, const LineMarks& marks) {
    const auto length = static_cast<std::size_t>(marks.end - text);
    switch (screenMarkedLine(text, marks)) {
      case LineFate::Kept: {
        char* const to = piece_.kept.room(length + 2);
        // The kept text's pages are new: ask for the lines ahead early, so
        // that the copy does not wait for each.
        __builtin_prefetch(to + 2048, 1);
        const std::size_t stripped = copyStripped(text, length, to);
        to[stripped] = '\r';
        to[stripped + 1] = '\n';
        piece_.kept.commit(to + stripped + 2);
        const std::string_view row{to, stripped};
        piece_.rows.push_back(row);
        if (recognizer_ != nullptr) {
          piece_.recognized.recognised.push_back(recognizer_->recognise(row, piece_.recognized) ? 1 : 0);
        }
        break;
      }
      case LineFate::Chat: {
        char* const to = piece_.chat.room(length + 2);
        const std::size_t stripped = copyStripped(text, length, to);
        to[stripped] = '\r';
        to[stripped + 1] = '\n';
        piece_.chat.commit(stripped + 2);
        piece_.ignored.append(to, stripped + 2);
        break;
      }
      case LineFate::Ignored:
        piece_.ignored.appendLine(text, length);
        break;
    }
  }

 private:
  RowRecognizer* recognizer_;
  PieceLoad& piece_;
};

}  // namespace

namespace {

// The kept text of a piece of a log given away goes over its lines, from
// the first (at lineAt) on: over the bytes it has read into its buffer
// (those before readTo), short of the last byte of its range, which the
// next piece reads to find its first line. The 16 bytes the copy may write
// past a line stay within that too.
void lendRoom(const LogBytes& log, std::uint64_t lineAt, std::uint64_t readTo, std::uint64_t end,
              KeptText& kept) {
  if (kept.blocks().empty()) {
    if (lineAt >= end) return;  // no line begins in the range
    char* const first = log.memory + lineAt;
    kept.writeInPlace(first, log.memory + std::max(lineAt, std::min(readTo, end - 1)));
  } else {
    kept.lendUpTo(log.memory + std::min(readTo, end - 1));
  }
}

// Where the piece's kept text in the log's bytes ends, as an offset; 0 when
// it has none there.
std::uint64_t inPlaceEnd(const LogBytes& log, const PieceLoad& piece) {
  const char* const end = piece.kept.inPlaceEnd();
  return end != nullptr ? static_cast<std::uint64_t>(end - log.memory) : 0;
}

void walk(const LogBytes& log, std::uint64_t begin, std::uint64_t end, RowRecognizer* recognizer,
          PieceLoad& into) {
  LineLoader loader(recognizer, into);
  Buffer buffer;
  // Reading stops where this piece's lines do: for a log given away, the
  // bytes after them are the next piece's, which it may be rewriting.
  const std::uint64_t readEnd = log.given ? linesEnd(log, end) : log.size;
  // The buffer holds the log's bytes [at, at + filled).
  std::uint64_t at = begin > 0 ? begin - 1 : 0;
  std::size_t filled = 0;
  // A piece after the first begins after the first break at or after the
  // byte before its range: at the first line that begins in it.
  bool seekingStart = begin > 0;
  std::uint64_t letGoTo = 0;  // given bytes let go from the piece's first line up to here
  for (;;) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer.capacity() - filled, readEnd - (at + filled)));
    if (wanted > 0 && !fill(log, at + filled, buffer.data() + filled, wanted, into)) return;
    filled += wanted;
    into.recognized.walked(at + filled > begin ? at + filled - begin : 0, end - begin);
    const bool atEnd = at + filled == readEnd;
    // A break after the bytes read ends every search for a line's end: a
    // line that reaches it is one whose rest is still to be read.
    buffer.data()[filled] = '\n';

    const char* const data = buffer.data();
    const char* const stop = data + filled;
    const char* p = data;
    if (seekingStart) {
      p = findBreak(p, stop);
      if (p == stop) {
        // No break before the range's end: no line begins in it.
        if (atEnd || at + filled >= end) return;
        at += filled;
        filled = 0;
        continue;
      }
      ++p;
      seekingStart = false;
      letGoTo = at + static_cast<std::uint64_t>(p - data);
    }
    if (log.given) lendRoom(log, at + static_cast<std::uint64_t>(p - data), at + filled, end, into.kept);
    // Where the range ends in the buffer; past stop when it ends after it.
    const char* const rangeEnd = end - at <= filled ? data + (end - at) : stop + 1;
    for (;;) {
      if (p >= rangeEnd) return;
      // An empty line (the one between CR and LF, say) is an ignored one.
      if (p < stop && (*p == '\n' || *p == '\r')) {
        into.ignored.append("\r\n", 2);
        ++p;
        continue;
      }
      const LineMarks marks = markLine<true>(p);
      if (marks.end == stop) break;
      loader.line(p, marks);
      p = marks.end + 1;
    }
    // What follows the last break is no line.
    if (atEnd) return;
    const auto rest = static_cast<std::size_t>(stop - p);
    if (p == data) {
      buffer.grow(rest);
    } else {
      std::memmove(buffer.data(), p, rest);
    }
    at += static_cast<std::uint64_t>(p - data);
    filled = rest;
    if (!seekingStart && !into.kept.inPlace()) {
      // Bytes that hold kept text stay; once it has left them, the rest go.
      letGoTo = letGo(log, std::max(letGoTo, inPlaceEnd(log, into)), at);
    } else if (!seekingStart) {
      // The kept text still to come is no longer than the bytes still to
      // read when lines end in CR LF (each adds its own), so the walked
      // bytes beyond that, which it will not reach, go now. When it does
      // reach them (lines ending in LF alone), they come back as new pages.
      letGo(log, inPlaceEnd(log, into) + (readEnd - at) + 16, at);
    }
    if (into.betweenBlocks) into.betweenBlocks();
  }
}

// Sets aside room for the rows and records a piece of `bytes` bytes
// likely holds. A column that grows from nothing is copied at each step
// while it is small and takes a fault per 4 KiB of new memory; one that
// starts at about its final size is filled in huge pages and never copied,
// and room it does not use is never backed. The columns too small for page
// memory of their own share one block of it when they are many, which
// their rows fill in huge pages all the same. More rows than that simply grow the columns further.
void reserveColumns(std::size_t bytes, bool recognising, PieceLoad& into) {
  // A game's event lines are seldom shorter, nor its records more frequent.
  constexpr std::size_t kLogBytesPerRow = 40;
  constexpr std::size_t kLogBytesPerKill = 64;
  constexpr std::size_t kLogBytesPerFlag = 256;
  constexpr std::size_t kLogBytesPerSentry = 512;
  const std::size_t rows = bytes / kLogBytesPerRow;
  const std::size_t kills = bytes / kLogBytesPerKill;
  const std::size_t flags = bytes / kLogBytesPerFlag;
  const std::size_t sentries = bytes / kLogBytesPerSentry;
  RecognizedLines& records = into.recognized;
  const auto small = [](std::size_t roomBytes) { return !page_memory::serves(roomBytes); };
  // The bytes each column would take, 64 to spare for aligning each.
  std::size_t shared = 0;
  const auto share = [&](std::size_t roomBytes) {
    if (small(roomBytes)) shared += roomBytes + 64;
  };
  share(rows * sizeof(std::uint32_t));
  if (recognising) {
    for (int column = 0; column < 3; ++column) share(kills * sizeof(std::uint32_t));
    for (int column = 0; column < 2; ++column) share(flags * sizeof(std::uint32_t));
    share(sentries * sizeof(std::string_view));
  }
  // Columns that take less than page memory's smallest block all together
  // stay on the heap: a small log costs no huge page.
  std::shared_ptr<ColumnRoom> room = page_memory::serves(shared) ? ColumnRoom::make(shared) : nullptr;
  const auto reserve = [&](auto& column, std::size_t count) {
    if (room && small(count * sizeof(*column.data()))) {
      column.reserveIn(room, count);
    } else {
      column.reserve(count);
    }
  };
  if (room && small(rows * sizeof(std::uint32_t))) {
    into.rows.reserveIn(room, rows);
  } else {
    into.rows.reserve(rows);
  }
  if (!recognising) return;
  // The marks wait for the sweep, long after the records have gone to the
  // tables: in the shared block they would keep all of it.
  records.recognised.reserve(rows);
  reserve(records.killers, kills);
  reserve(records.victims, kills);
  reserve(records.methods, kills);
  reserve(records.flagPlayers, flags);
  reserve(records.flagLabels, flags);
  reserve(records.sentries, sentries);
}

}  // namespace

void loadPiece(const LogBytes& log, std::uint64_t begin, std::uint64_t end, RowRecognizer* recognizer,
               PieceLoad& into) {
  // A log too large for the memory at hand is one that cannot be read, as
  // when it is read whole.
  try {
    // The kept text's first block, as large as the piece, is set aside first:
    // a log that cannot be held fails before it is read.
    // A log given away holds its kept text itself.
    if (!log.given) into.kept.room(0);
    reserveColumns(static_cast<std::size_t>(end - begin), recognizer != nullptr, into);
    walk(log, begin, end, recognizer, into);
    // What the kept text left of the piece's bytes goes: no other piece
    // reads them (the last byte of the range, which the next one does, stays).
    if (into.kept.inPlace() && end > 0) letGo(log, inPlaceEnd(log, into), end - 1);
  } catch (const std::bad_alloc&) {
    into.status = PieceLoad::Status::Failed;
    into.error = ENOMEM;
  }
}

}  // namespace korvex
