/*
 * Checks what observers may do while a signal is being emitted, and how long connections last. A
 * connection ends with its object, and it may be dropped during an emit or after the signal is
 * gone.
 */
#include "viewmodel/Signal.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace varkoon {
namespace {

TEST(Signal, ObserversMayDisconnectEachOtherWhileBeingTold) {
  Signal signal;
  int first = 0, second = 0;
  std::optional<Signal::Connection> b;
  auto a = signal.connect([&] {
    ++first;
    b.reset();
  });
  b = signal.connect([&] { ++second; });
  signal.emit();
  signal.emit();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0) << "a slot disconnected during the emit is skipped";
}

TEST(Signal, AnObserverMayDestroyTheSignalsOwner) {
  auto owner = std::make_unique<Signal>();
  int later = 0;
  auto killer = owner->connect([&] { owner.reset(); });
  // Still told once although the observer before it destroyed the signal, so the running emit must
  // not depend on the signal object.
  auto after = owner->connect([&] { ++later; });
  owner->emit();
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(later, 1);
}

TEST(Signal, ConnectionsEndWhenDestroyedAndMayOutliveTheSignal) {
  int calls = 0;
  Signal::Connection survivor;
  {
    Signal signal;
    {
      auto scoped = signal.connect([&] { ++calls; });
      signal.emit();
    }
    signal.emit();
    survivor = signal.connect([&] { ++calls; });
  }
  // Disconnecting after the signal's end must do nothing.
  survivor.disconnect();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace varkoon
