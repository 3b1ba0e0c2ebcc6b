/*
 * Checks a history of whole-song snapshots kept on an undo and a redo stack. The caller hands in
 * the current song with each undo or redo; it goes onto the opposite stack while the newest step
 * comes off the other. A push empties the redo side. Limits on steps and on bytes drop the oldest
 * steps, and the byte count is compared with a fresh recount. A random walk then compares the
 * history with simple model stacks.
 */
#include "viewmodel/editing/UndoHistory.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace varkoon {
namespace {

// A song told apart by its tempo, with `notes` notes on the first channel.
Project song(int64_t tempo, size_t notes = 0) {
  // The notes are there only to make a snapshot larger; the tempo is what the tests tell songs
  // apart by.
  Project p;
  p.tempo = tempo;
  p.channels[0].notesToEdit(0).resize(notes);
  return p;
}

// Listed from the oldest step to the newest: the back of a stack is the step that comes off next.
std::vector<int64_t> tempos(const UndoHistory::Stack& stack) {
  std::vector<int64_t> result;
  for (const auto& p : stack) result.push_back(p.tempo);
  return result;
}

// Recounts both stacks from scratch, so a running total that drifts shows up as a difference.
size_t heldBytes(const UndoHistory& h) {
  size_t bytes = 0;
  for (const auto* stack : {&h.undoStack(), &h.redoStack()})
    for (const auto& p : *stack) bytes += UndoHistory::snapshotBytes(p);
  return bytes;
}

TEST(UndoHistory, UndoAndRedoMoveStepsBetweenTheStacks) {
  UndoHistory h;
  EXPECT_FALSE(h.undo(song(1)));
  EXPECT_FALSE(h.redo(song(1)));
  EXPECT_FALSE(h.canUndo());
  EXPECT_FALSE(h.canRedo());

  h.push(song(1));
  h.push(song(2));
  // Undoing from song 3 returns 2 and keeps 3 for redo; undoing from 2 returns 1 and keeps 2. The
  // third call finds nothing, and must not put the song it was given on the redo stack, which
  // stays {3, 2}.
  EXPECT_EQ(h.undo(song(3))->song.tempo, 2);
  EXPECT_EQ(h.undo(song(2))->song.tempo, 1);
  EXPECT_FALSE(h.undo(song(1)));
  EXPECT_EQ(tempos(h.redoStack()), (std::vector<int64_t>{3, 2}));

  EXPECT_EQ(h.redo(song(1))->song.tempo, 2);
  EXPECT_EQ(tempos(h.undoStack()), std::vector<int64_t>{1});
  EXPECT_EQ(tempos(h.redoStack()), std::vector<int64_t>{3}) << "a redo keeps the rest of the redo history";

  h.push(song(9));
  EXPECT_EQ(tempos(h.undoStack()), (std::vector<int64_t>{1, 9}));
  EXPECT_FALSE(h.canRedo()) << "a new step empties the redo history";

  h.clear();
  EXPECT_FALSE(h.canUndo());
  EXPECT_EQ(h.bytes(), 0u);
}

TEST(UndoHistory, RevisionMovesWithEveryChangeOfTheHistoryAndOnlyThen) {
  UndoHistory h;
  struct Case {
    const char* name;
    std::function<void()> operation;
    bool moves;
  };
  // The operations share one history and build on each other, so their order matters: the undo
  // needs the push before it, and the redo needs the undo.
  const std::vector<Case> cases{
      {"undo of nothing", [&] { h.undo(song(1)); }, false},
      {"push", [&] { h.push(song(1)); }, true},
      {"redo of nothing", [&] { h.redo(song(2)); }, false},
      {"undo", [&] { h.undo(song(2)); }, true},
      {"redo", [&] { h.redo(song(1)); }, true},
      {"clear", [&] { h.clear(); }, true},
      {"clear of nothing", [&] { h.clear(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = h.revision();
    c.operation();
    EXPECT_EQ(h.revision() != before, c.moves);
  }
}

TEST(UndoHistory, DropsTheOldestStepsBeyondEitherCap) {
  const size_t small = UndoHistory::snapshotBytes(song(0));
  const size_t big = UndoHistory::snapshotBytes(song(0, 1000));
  struct Case {
    const char* name;
    UndoHistory::Limits limits;
    std::vector<Project> pushes;
    std::vector<int64_t> kept;
  };
  // With room for one big and two small songs, the fourth push makes three small ones and drops
  // song 1, and the fifth drops song 2. In the last case the newest step stays although it alone
  // exceeds the cap, because dropping it would leave nothing to undo.
  const std::vector<Case> cases{
      {"step cap", {.steps = 3}, {song(1), song(2), song(3), song(4), song(5)}, {3, 4, 5}},
      {"memory cap", {.bytes = 3 * big}, {song(1, 1000), song(2, 1000), song(3, 1000), song(4, 1000)}, {2, 3, 4}},
      {"memory cap counts sizes, not steps",
       {.bytes = big + 2 * small},
       {song(1), song(2), song(3, 1000), song(4), song(5)},
       {3, 4, 5}},
      {"a step larger than the cap is still kept", {.bytes = small}, {song(1), song(2, 1000)}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UndoHistory h(c.limits);
    for (const auto& p : c.pushes) h.push(p);
    EXPECT_EQ(tempos(h.undoStack()), c.kept);
    EXPECT_EQ(h.bytes(), heldBytes(h));
  }
}

TEST(UndoHistory, MemoryCapHoldsWhenUndoAndRedoKeepALargerSong) {
  const size_t big = UndoHistory::snapshotBytes(song(0, 1000));
  UndoHistory h({.bytes = big + 3 * UndoHistory::snapshotBytes(song(0))});
  for (int64_t t = 1; t <= 5; ++t) h.push(song(t));
  // The song grew by 1000 notes since the last step: keeping it for redo
  // costs the oldest undo step.
  EXPECT_EQ(h.undo(song(6, 1000))->song.tempo, 5);
  // The undo leaves songs 1 to 4 and adds the big one for redo, one small song over the cap, so
  // song 1 goes.
  EXPECT_EQ(tempos(h.undoStack()), (std::vector<int64_t>{2, 3, 4}));
  EXPECT_EQ(tempos(h.redoStack()), std::vector<int64_t>{6});
  EXPECT_EQ(h.redo(song(5))->song.tempo, 6);
  EXPECT_EQ(tempos(h.undoStack()), (std::vector<int64_t>{2, 3, 4, 5}));
  EXPECT_LE(h.bytes(), big + 3 * UndoHistory::snapshotBytes(song(0)));
  EXPECT_EQ(h.bytes(), heldBytes(h));
}

// Random walks through the history against two plain stacks that know no
// memory cap: with room enough both agree step for step, and with a tight
// cap the caps hold, the byte count stays exact and every song comes back
// with the focus it was recorded with, whatever the caps dropped.
TEST(UndoHistory, AgreesWithPlainStacksAndKeepsItsCountsExact) {
  // The focus is derived from the tempo, so a song returned with another step's focus is noticed.
  const auto focusOf = [](const Project& p) { return UndoHistory::Focus{.slot = static_cast<size_t>(p.tempo), .selection = {}}; };
  for (const size_t byteCap : {UndoHistory::byteLimit, size_t{60000}}) {
    SCOPED_TRACE(byteCap);
    // A fixed seed with plain remainders repeats the same walk on each run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    UndoHistory h({.steps = 8, .bytes = byteCap});
    UndoHistory::Stack undo, redo;
    Project current = song(0);
    for (int64_t i = 1; i <= 2000; ++i) {
      const auto choice = random() % 3;
      if (choice == 0) {
        h.push(current, focusOf(current));
        undo.push_back(current);
        if (undo.size() > 8) undo.pop_front();
        redo.clear();
        current = song(i, random() % 300);
      } else if (choice == 1) {
        if (auto previous = h.undo(current, focusOf(current))) {
          redo.push_back(current);
          // The model is never empty here: it either matches the history or was copied from it at
          // the end of the previous round.
          undo.pop_back();
          ASSERT_EQ(previous->focus, focusOf(previous->song));
          current = std::move(previous->song);
        }
      } else if (auto next = h.redo(current, focusOf(current))) {
        // No step cap is needed here: a push clears redo, and undo and redo only shift steps
        // across, so both stacks together stay within 8.
        undo.push_back(current);
        redo.pop_back();
        ASSERT_EQ(next->focus, focusOf(next->song));
        current = std::move(next->song);
      }
      ASSERT_EQ(h.bytes(), heldBytes(h));
      ASSERT_LE(h.undoStack().size(), 8u);
      if (byteCap == UndoHistory::byteLimit) {
        ASSERT_EQ(tempos(h.undoStack()), tempos(undo));
        ASSERT_EQ(tempos(h.redoStack()), tempos(redo));
      } else {
        // The byte cap may be exceeded only when neither stack has more than one step left, since
        // the last step of a stack is kept whatever its size.
        const bool atFloor = h.undoStack().size() <= 1 && h.redoStack().size() <= 1;
        ASSERT_TRUE(h.bytes() <= byteCap || atFloor);
        undo = h.undoStack();  // the plain stacks follow what the cap kept
        redo = h.redoStack();
      }
    }
  }
}

TEST(UndoHistory, ADenseRealSongKeepsAllTwoHundredSteps) {
  UndoHistory h;
  Project dense = song(120);
  for (auto& channel : dense.channels) channel.notesToEdit(0).resize(256);  // a note on every tick of 16 bars
  dense.bars = 16;
  // One push more than the 200 steps in the test's name, so exactly the step cap must have dropped
  // a step; if the byte cap took effect earlier, fewer would remain.
  for (int i = 0; i < 201; ++i) h.push(dense);
  EXPECT_EQ(h.undoStack().size(), UndoHistory::stepLimit);
}

}  // namespace
}  // namespace varkoon
