#include "viewmodel/song/SongEditor.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "model/PrintableText.hpp"

namespace varkoon {
namespace {

SongEdit refused(std::string why) { return {.song = std::nullopt, .slot = 0, .refusal = std::move(why)}; }
SongEdit edited(Project song, size_t slot) { return {.song = std::move(song), .slot = slot, .refusal = {}}; }
SongEdit unchanged() { return {}; }

std::string slotLimitMessage(const Project& song) {
  return "A song of " + std::to_string(song.bars) + "-bar patterns holds at most " +
         std::to_string(song.slotLimit()) + " slots.";
}

const std::string patternLimitMessage =
    "A channel holds at most " + std::to_string(Channel::maxPatterns) + " patterns.";

bool roomForSlot(const Project& song) { return song.order.size() < song.slotLimit(); }
bool roomForPattern(const Project& song, size_t channel) {
  return song.channels[channel].patterns.size() < Channel::maxPatterns;
}

// A new slot at `at`; the loop start stays on the slot it marked.
SongEdit insertedSlot(Project song, size_t at, Slot slot) {
  if (!roomForSlot(song)) return refused(slotLimitMessage(song));
  song.order.insert(song.order.begin() + static_cast<std::ptrdiff_t>(at), slot);
  if (song.loopStart >= static_cast<int64_t>(at)) ++song.loopStart;
  return edited(std::move(song), at);
}

SongEdit deletedSlot(Project song, size_t at) {
  if (song.order.size() <= 1) return refused("A song keeps at least one slot.");
  song.order.erase(song.order.begin() + static_cast<std::ptrdiff_t>(at));
  if (song.loopStart > static_cast<int64_t>(at)) --song.loopStart;
  const auto last = static_cast<int64_t>(song.order.size()) - 1;
  song.loopStart = std::min(song.loopStart, last);
  return edited(std::move(song), std::min(at, song.order.size() - 1));
}

SongEdit swappedSlots(Project song, size_t a, size_t b) {
  std::swap(song.order[a], song.order[b]);
  const auto sa = static_cast<int64_t>(a), sb = static_cast<int64_t>(b);
  if (song.loopStart == sa) song.loopStart = sb;
  else if (song.loopStart == sb) song.loopStart = sa;
  return edited(std::move(song), b);
}

// A copy of `index` with the channel's next name; its index.
int64_t copiedPattern(Project& song, size_t channel, int64_t index) {
  Pattern copy = song.channels[channel].pattern(static_cast<size_t>(index));
  copy.name = song.nextPatternName(channel);
  song.channels[channel].patterns.push_back(std::make_shared<const Pattern>(std::move(copy)));
  return static_cast<int64_t>(song.channels[channel].patterns.size()) - 1;
}

SongEdit withoutUnusedPatterns(Project song) {
  bool removed = false;
  for (size_t c = 0; c < song.channels.size(); ++c) {
    auto& patterns = song.channels[c].patterns;
    std::vector<bool> used(patterns.size(), false);
    for (const Slot& slot : song.order)
      if (slot.cells[c]) used[static_cast<size_t>(*slot.cells[c])] = true;
    // A channel keeps one pattern even when no slot names it.
    if (std::none_of(used.begin(), used.end(), [](bool u) { return u; })) used[0] = true;
    std::vector<int64_t> renumbered(patterns.size(), -1);
    std::vector<PatternPtr> kept;
    for (size_t i = 0; i < patterns.size(); ++i) {
      if (!used[i]) continue;
      renumbered[i] = static_cast<int64_t>(kept.size());
      kept.push_back(patterns[i]);
    }
    if (kept.size() == patterns.size()) continue;
    removed = true;
    patterns = std::move(kept);
    for (Slot& slot : song.order)
      if (slot.cells[c]) slot.cells[c] = renumbered[static_cast<size_t>(*slot.cells[c])];
  }
  if (!removed) return unchanged();
  return edited(std::move(song), 0);
}

}  // namespace

bool SongEditor::select(size_t slot, const Project& song) {
  const size_t clamped = std::min(slot, song.order.size() - 1);
  if (clamped == slot_) return false;
  slot_ = clamped;
  signals_.selectedSlot.emit();
  return true;
}

SongEdit SongEditor::apply(SongCommand command, const Project& song, Cell cell) {
  const size_t s = cell.slot, c = cell.channel;
  auto& here = song.order[s].cells[c];
  SongEdit result;
  switch (command) {
    case SongCommand::insertSlot: {
      Slot empty;
      empty.cells.fill(std::nullopt);
      return insertedSlot(song, s + 1, empty);
    }
    case SongCommand::duplicateSlot:
      return insertedSlot(song, s + 1, song.order[s]);
    case SongCommand::deleteSlot:
      return deletedSlot(song, s);
    case SongCommand::moveSlotLeft:
      return s == 0 ? unchanged() : swappedSlots(song, s, s - 1);
    case SongCommand::moveSlotRight:
      return s + 1 >= song.order.size() ? unchanged() : swappedSlots(song, s, s + 1);
    case SongCommand::setLoopStart: {
      if (song.loopStart == static_cast<int64_t>(s)) return unchanged();
      Project next = song;
      next.loopStart = static_cast<int64_t>(s);
      return edited(std::move(next), s);
    }
    case SongCommand::newPattern: {
      if (!roomForPattern(song, c)) return refused(patternLimitMessage);
      Project next = song;
      next.order[s].cells[c] = next.addPattern(c);
      return edited(std::move(next), s);
    }
    case SongCommand::makeUnique: {
      if (!here) return unchanged();
      if (!roomForPattern(song, c)) return refused(patternLimitMessage);
      Project next = song;
      next.order[s].cells[c] = copiedPattern(next, c, *here);
      return edited(std::move(next), s);
    }
    case SongCommand::clearCell:
      return choosePattern(song, cell, std::nullopt);
    case SongCommand::removeUnusedPatterns:
      result = withoutUnusedPatterns(song);
      result.slot = s;
      return result;
  }
  return unchanged();
}

SongEdit SongEditor::choosePattern(const Project& song, Cell cell, std::optional<int64_t> pattern) {
  const auto count = static_cast<int64_t>(song.channels[cell.channel].patterns.size());
  if (pattern && (*pattern < 0 || *pattern >= count)) return unchanged();
  if (song.order[cell.slot].cells[cell.channel] == pattern) return unchanged();
  Project next = song;
  next.order[cell.slot].cells[cell.channel] = pattern;
  return edited(std::move(next), cell.slot);
}

SongEdit SongEditor::renamePattern(const Project& song, Cell cell, const std::string& wanted) {
  const auto& index = song.order[cell.slot].cells[cell.channel];
  if (!index) return unchanged();
  const std::string name = trimmedText(wanted);
  if (name.empty()) return refused("A pattern needs a name.");
  if (name.size() > Pattern::maxNameLength)
    return refused("A pattern's name has at most " + std::to_string(Pattern::maxNameLength) + " characters.");
  const auto i = static_cast<size_t>(*index);
  if (song.channels[cell.channel].pattern(i).name == name) return unchanged();
  Project next = song;
  Pattern renamed = next.channels[cell.channel].pattern(i);
  renamed.name = name;
  next.channels[cell.channel].patterns[i] = std::make_shared<const Pattern>(std::move(renamed));
  return edited(std::move(next), cell.slot);
}

std::optional<Cell> SongEditor::firstCellWithNotes(const Project& song, size_t channel) {
  const auto holdsNotes = [&](size_t slot, size_t c) {
    const Pattern* pattern = song.cellPattern(slot, c);
    return pattern && !pattern->notes.empty();
  };
  for (size_t slot = 0; slot < song.order.size(); ++slot) {
    if (holdsNotes(slot, channel)) return Cell{slot, channel};
    for (size_t c = 0; c < song.channels.size(); ++c)
      if (holdsNotes(slot, c)) return Cell{slot, c};
  }
  return std::nullopt;
}

SongEdit SongEditor::placeCell(const Project& song, Cell from, size_t to, bool copy) {
  const auto& source = song.order[from.slot].cells[from.channel];
  if (to >= song.order.size()) return unchanged();
  if (!copy) return choosePattern(song, {to, from.channel}, source);
  if (!source) return choosePattern(song, {to, from.channel}, std::nullopt);
  if (!roomForPattern(song, from.channel)) return refused(patternLimitMessage);
  Project next = song;
  next.order[to].cells[from.channel] = copiedPattern(next, from.channel, *source);
  return edited(std::move(next), to);
}

}  // namespace varkoon
