/*
 * Checks that a callback tied to a widget runs on each emit and goes away with that widget,
 * whichever of widget and signal is destroyed first.
 */
#include "ui/widgets/Observe.hpp"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "viewmodel/Signal.hpp"

namespace varkoon {
namespace {

TEST(Observe, CallsBackOnEverySignalUntilTheOwnerIsDestroyed) {
  Signal project;
  Signal selection;
  // The callback holds a copy of this pointer, so a use count back at 1 proves that the callback
  // was freed.
  const auto calls = std::make_shared<int>(0);
  auto owner = std::make_unique<QWidget>();
  observe(*owner, {&project, &selection}, [calls] { ++*calls; });
  project.emit();
  selection.emit();
  EXPECT_EQ(*calls, 2);
  owner.reset();
  project.emit();
  selection.emit();
  EXPECT_EQ(*calls, 2);
  EXPECT_EQ(calls.use_count(), 1);  // the callback itself was released
}

TEST(Observe, ChildOwnerStopsWhenItsParentGoesAndSignalsMayDieFirst) {
  auto signal = std::make_unique<Signal>();
  int calls = 0;
  auto parent = std::make_unique<QWidget>();
  auto* const child = new QWidget(parent.get());
  observe(*child, {signal.get()}, [&calls] { ++calls; });
  observeUpdate(*child, {signal.get()});
  signal->emit();
  EXPECT_EQ(calls, 1);
  signal.reset();
  parent.reset();  // disconnecting from a destroyed signal is harmless
}

TEST(Observe, CallbackMayReplaceTheObservingWidget) {
  Signal signal;
  QWidget parent;
  int calls = 0;
  std::function<void()> rebuild;
  QWidget* current = nullptr;
  rebuild = [&] {
    ++calls;
    // This runs inside the old widget's own callback, so the widget may only be queued for
    // deletion, not deleted on the spot.
    if (current != nullptr) current->deleteLater();
    current = new QWidget(&parent);
    observe(*current, {&signal}, [&] { rebuild(); });
  };
  // The direct call counts 1 and subscribes the first widget; the emit counts 2.
  rebuild();
  signal.emit();
  EXPECT_EQ(calls, 2);  // the newly subscribed widget is not called during the same emit
}

}  // namespace
}  // namespace varkoon
