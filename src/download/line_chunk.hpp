#pragma once
// A chunk of a result file's lines on its way to a worker, each line with its LF but a trailing
// last one. Lines that lie in a piece of the body as the stream received it are kept by holding
// the piece, in runs of lines that follow one another there; only the others (one that spans two
// pieces, or lines read from elsewhere) are copied into the chunk's own text. The chunk then
// costs the reading thread no copy of nearly all its bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "download/result_stream.hpp"

namespace velmorada::download {

class LineChunk {
 public:
  LineChunk() = default;
  // `text` is a buffer to copy lines into (its room is reused).
  LineChunk(std::uint64_t first_line, std::string text) : first_line_(first_line), text_(std::move(text)) {}

  // One line after those added before; `piece`, when given, is where the line may lie.
  void add(std::string_view raw, bool trailing, const BodyPiece* piece = nullptr);

  std::uint64_t first_line() const { return first_line_; }
  std::size_t bytes() const { return bytes_; }
  bool empty() const { return bytes_ == 0; }
  // The chunk's bytes in order, as runs of whole lines.
  template <class F>
  void for_each_run(F&& f) const {
    for (const Run& r : runs_) f(std::string_view(r.in_piece ? r.at : text_.data() + r.offset, r.size));
  }
  // The copy buffer, for its room, once the lines are read; the pieces go with the chunk.
  std::string take_text() { return std::move(text_); }

 private:
  struct Run {
    bool in_piece = false;
    const char* at = nullptr;  // in a piece
    std::size_t offset = 0;    // in text_
    std::size_t size = 0;
  };

  std::uint64_t first_line_ = 1;
  std::string text_;
  std::vector<Run> runs_;
  std::vector<BodyPiece> pieces_;  // each piece a run lies in, once
  std::size_t bytes_ = 0;
};

}  // namespace velmorada::download
