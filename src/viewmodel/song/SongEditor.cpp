/*
 * Works out what a song looks like after a change to its slots, its loop start or the patterns its
 * cells name. SongEditor::apply picks the branch for a command; the edit is made on a copy of the
 * project and comes back as a SongEdit. The slot and channel of a Cell are used as indexes without
 * a check, so the caller passes a cell inside the song. Only select touches the object's own
 * state, and it is given the song after the edit has gone in.
 */
#include "viewmodel/song/SongEditor.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "model/PrintableText.hpp"

namespace varkoon {
namespace {

SongEdit refused(std::string why) { return {.song = std::nullopt, .slot = 0, .refusal = std::move(why)}; }
SongEdit edited(Project project, size_t slot) { return {.song = std::move(project), .slot = slot, .refusal = {}}; }
SongEdit unchanged() { return {}; }

std::string slotLimitMessage(const Project& project) {
  return "A song of " + std::to_string(project.bars) + "-bar patterns holds at most " +
         std::to_string(project.slotLimit()) + " slots.";
}

const std::string patternLimitMessage =
    "A channel holds at most " + std::to_string(Channel::maxPatterns) + " patterns.";

bool roomForSlot(const Project& project) { return project.order.size() < project.slotLimit(); }
bool roomForPattern(const Project& project, size_t channel) {
  return project.channels[channel].patterns.size() < Channel::maxPatterns;
}

// A new slot at `at`; the loop start stays on the slot it marked.
SongEdit insertedSlot(Project project, size_t at, Slot slot) {
  // Checked before anything moves, so a refusal carries no half-changed song.
  if (!roomForSlot(project)) return refused(slotLimitMessage(project));
  project.order.insert(project.order.begin() + static_cast<std::ptrdiff_t>(at), slot);
  // With the loop start on slot 2, inserting at 2 pushes the marked slot to 3 and the mark
  // follows; inserting at 3 leaves both where they are.
  if (project.loopStart >= static_cast<int64_t>(at)) ++project.loopStart;
  return edited(std::move(project), at);
}

// The loop start keeps its slot where that survives: with the mark on 3, deleting slot 1 gives 2.
// Deleting the marked slot passes the mark to the one that moves into its place, or to the new
// last slot when there is none.
SongEdit deletedSlot(Project project, size_t at) {
  if (project.order.size() <= 1) return refused("A song keeps at least one slot.");
  project.order.erase(project.order.begin() + static_cast<std::ptrdiff_t>(at));
  if (project.loopStart > static_cast<int64_t>(at)) --project.loopStart;
  const auto last = static_cast<int64_t>(project.order.size()) - 1;
  // Needed when the marked slot was the last: of slots 0 to 3 with the mark on 3, deleting 3
  // leaves it at 3 above, past the new last slot 2.
  project.loopStart = std::min(project.loopStart, last);
  return edited(std::move(project), std::min(at, project.order.size() - 1));
}

SongEdit swappedSlots(Project project, size_t a, size_t b) {
  std::swap(project.order[a], project.order[b]);
  const auto sa = static_cast<int64_t>(a), sb = static_cast<int64_t>(b);
  // The mark travels with its slot. The second test has to be an else: after the first has moved
  // the mark from a to b, it would move it straight back.
  if (project.loopStart == sa) project.loopStart = sb;
  else if (project.loopStart == sb) project.loopStart = sa;
  // Slot b is where the moved slot now stands, so the selection follows it.
  return edited(std::move(project), b);
}

// A copy of `index` with the channel's next name; its index.
int64_t copiedPattern(Project& project, size_t channel, int64_t index) {
  // A copy by value: other cells that name `index` keep the old pattern. The new one goes at the
  // end of the list, so existing indexes stay valid.
  Pattern copy = project.channels[channel].pattern(static_cast<size_t>(index));
  copy.name = project.nextPatternName(channel);
  project.channels[channel].patterns.push_back(std::make_shared<const Pattern>(std::move(copy)));
  return static_cast<int64_t>(project.channels[channel].patterns.size()) - 1;
}

// Works channel by channel: marks the patterns that cells name, packs those together and renumbers
// the cells. With four patterns of which cells name 0 and 3, `renumbered` becomes 0, -1, -1, 1 and
// a cell naming 3 then names 1.
SongEdit withoutUnusedPatterns(Project project) {
  bool removed = false;
  for (size_t c = 0; c < project.channels.size(); ++c) {
    auto& patterns = project.channels[c].patterns;
    std::vector<bool> used(patterns.size(), false);
    for (const Slot& slot : project.order)
      if (slot.cells[c]) used[static_cast<size_t>(*slot.cells[c])] = true;
    // A channel keeps one pattern even when no slot names it.
    if (std::none_of(used.begin(), used.end(), [](bool u) { return u; })) used[0] = true;
    // The -1 of a dropped pattern does not reach a cell, since a pattern that a cell names is
    // marked used.
    std::vector<int64_t> renumbered(patterns.size(), -1);
    std::vector<PatternPtr> kept;
    for (size_t i = 0; i < patterns.size(); ++i) {
      if (!used[i]) continue;
      renumbered[i] = static_cast<int64_t>(kept.size());
      kept.push_back(patterns[i]);
    }
    // Nothing dropped in this channel, so the numbers are the same as before.
    if (kept.size() == patterns.size()) continue;
    removed = true;
    patterns = std::move(kept);
    for (Slot& slot : project.order)
      if (slot.cells[c]) slot.cells[c] = renumbered[static_cast<size_t>(*slot.cells[c])];
  }
  if (!removed) return unchanged();
  // Slot 0 only fills the field; apply puts the cell's own slot there.
  return edited(std::move(project), 0);
}

}  // namespace

// Needs a song with at least one slot, or the subtraction wraps around. Pass the song that already
// holds the edit: a slot inserted at the end of three has index 3, which the old song would clamp
// to 2.
bool SongEditor::select(size_t slot, const Project& project) {
  const size_t clamped = std::min(slot, project.order.size() - 1);
  if (clamped == slot_) return false;
  slot_ = clamped;
  // After the assignment, so that observers reading slot() find the new one.
  signals_.selectedSlot.emit();
  return true;
}

SongEdit SongEditor::apply(SongCommand command, const Project& project, Cell cell) {
  const size_t s = cell.slot, c = cell.channel;
  // Refers into the original project, so it stays valid while a branch changes its copy.
  auto& here = project.order[s].cells[c];
  SongEdit result;
  switch (command) {
    case SongCommand::insertSlot: {
      Slot empty;
      empty.cells.fill(std::nullopt);
      return insertedSlot(project, s + 1, empty);
    }
    case SongCommand::duplicateSlot:
      return insertedSlot(project, s + 1, project.order[s]);
    case SongCommand::deleteSlot:
      return deletedSlot(project, s);
    case SongCommand::moveSlotLeft:
      return s == 0 ? unchanged() : swappedSlots(project, s, s - 1);
    case SongCommand::moveSlotRight:
      return s + 1 >= project.order.size() ? unchanged() : swappedSlots(project, s, s + 1);
    case SongCommand::setLoopStart: {
      if (project.loopStart == static_cast<int64_t>(s)) return unchanged();
      Project next = project;
      next.loopStart = static_cast<int64_t>(s);
      return edited(std::move(next), s);
    }
    case SongCommand::newPattern: {
      // Tested on the original, so a refusal costs no copy of the song.
      if (!roomForPattern(project, c)) return refused(patternLimitMessage);
      Project next = project;
      next.order[s].cells[c] = next.addPattern(c);
      return edited(std::move(next), s);
    }
    case SongCommand::makeUnique: {
      // An empty cell has no pattern to copy. A pattern that no other cell names is copied all the
      // same.
      if (!here) return unchanged();
      if (!roomForPattern(project, c)) return refused(patternLimitMessage);
      Project next = project;
      next.order[s].cells[c] = copiedPattern(next, c, *here);
      return edited(std::move(next), s);
    }
    case SongCommand::clearCell:
      return choosePattern(project, cell, std::nullopt);
    case SongCommand::removeUnusedPatterns:
      result = withoutUnusedPatterns(project);
      result.slot = s;
      return result;
  }
  return unchanged();
}

SongEdit SongEditor::choosePattern(const Project& project, Cell cell, std::optional<int64_t> pattern) {
  const auto count = static_cast<int64_t>(project.channels[cell.channel].patterns.size());
  // An index outside the channel's list is ignored without a message; no pattern at all skips this
  // test and empties the cell.
  if (pattern && (*pattern < 0 || *pattern >= count)) return unchanged();
  if (project.order[cell.slot].cells[cell.channel] == pattern) return unchanged();
  Project next = project;
  next.order[cell.slot].cells[cell.channel] = pattern;
  return edited(std::move(next), cell.slot);
}

// The name belongs to the pattern, so every cell of the channel that names the same index shows
// the new one. Length is measured after trimming.
SongEdit SongEditor::renamePattern(const Project& project, Cell cell, const std::string& wanted) {
  const auto& index = project.order[cell.slot].cells[cell.channel];
  if (!index) return unchanged();
  const std::string name = trimmedText(wanted);
  if (name.empty()) return refused("A pattern needs a name.");
  if (name.size() > Pattern::maxNameLength)
    return refused("A pattern's name has at most " + std::to_string(Pattern::maxNameLength) + " characters.");
  const auto i = static_cast<size_t>(*index);
  if (project.channels[cell.channel].pattern(i).name == name) return unchanged();
  Project next = project;
  Pattern renamed = next.channels[cell.channel].pattern(i);
  renamed.name = name;
  // Patterns are held as pointers to const, so the renamed one replaces the pointer in the copy
  // and the original song keeps the old name.
  next.channels[cell.channel].patterns[i] = std::make_shared<const Pattern>(std::move(renamed));
  return edited(std::move(next), cell.slot);
}

std::optional<Cell> SongEditor::firstCellWithNotes(const Project& project, size_t channel) {
  const auto holdsNotes = [&](size_t slot, size_t c) {
    const Pattern* pattern = project.cellPattern(slot, c);
    return pattern && !pattern->notes.empty();
  };
  // The earlier slot wins over the wanted channel: asked for channel 2, a song with notes in slot
  // 0 on channel 0 and in slot 1 on channel 2 gives slot 0, channel 0.
  for (size_t slot = 0; slot < project.order.size(); ++slot) {
    if (holdsNotes(slot, channel)) return Cell{slot, channel};
    for (size_t c = 0; c < project.channels.size(); ++c)
      if (holdsNotes(slot, c)) return Cell{slot, c};
  }
  return std::nullopt;
}

// `to` may lie past the end, which changes nothing, but `from` has to be a cell of the song.
SongEdit SongEditor::placeCell(const Project& project, Cell from, size_t to, bool copy) {
  const auto& source = project.order[from.slot].cells[from.channel];
  if (to >= project.order.size()) return unchanged();
  // Both cells then name one pattern, so an edit of its notes shows in both; an empty source
  // empties the target.
  if (!copy) return choosePattern(project, {to, from.channel}, source);
  if (!source) return choosePattern(project, {to, from.channel}, std::nullopt);
  // Only an independent copy adds a pattern, so only here can the channel be full.
  if (!roomForPattern(project, from.channel)) return refused(patternLimitMessage);
  Project next = project;
  next.order[to].cells[from.channel] = copiedPattern(next, from.channel, *source);
  return edited(std::move(next), to);
}

}  // namespace varkoon
