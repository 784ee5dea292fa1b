#include "download/line_chunk.hpp"

namespace velmorada::download {

void LineChunk::add(std::string_view raw, bool trailing, const BodyPiece* piece) {
  const std::size_t size = raw.size() + (trailing ? 0 : 1);
  bytes_ += size;
  // The line with its LF must lie wholly in the piece; the stream cuts lines at the LF it holds.
  const wire::Block* held = piece ? piece->get() : nullptr;
  const bool in_piece = held && raw.data() >= held->data() && size <= held->size() &&
                        raw.data() - held->data() <= static_cast<std::ptrdiff_t>(held->size() - size) &&
                        (trailing || raw.data()[raw.size()] == '\n');
  if (in_piece) {
    if (!runs_.empty() && runs_.back().in_piece && pieces_.back().get() == held &&
        runs_.back().at + runs_.back().size == raw.data()) {
      runs_.back().size += size;
      return;
    }
    if (pieces_.empty() || pieces_.back().get() != held) pieces_.push_back(*piece);
    runs_.push_back({true, raw.data(), 0, size});
    return;
  }
  if (runs_.empty() || runs_.back().in_piece) runs_.push_back({false, nullptr, text_.size(), 0});
  text_.append(raw);
  if (!trailing) text_ += '\n';
  runs_.back().size += size;
}

}  // namespace velmorada::download
