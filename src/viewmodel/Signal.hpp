#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace varkoon {

// A per-property change notification: observers subscribe and are called, on
// the main thread, during the operation that made the change.
class Signal {
 public:
  using Slot = std::function<void()>;

  // A copy would share the original's observers.
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Ends the subscription when destroyed; safe to outlive the signal.
  class Connection {
   public:
    Connection() = default;
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
      disconnect();
      slots_ = std::move(other.slots_);
      id_ = other.id_;
      return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
      if (const auto slots = slots_.lock()) std::erase_if(*slots, [&](auto& s) { return s.first == id_; });
      slots_.reset();
    }

   private:
    friend class Signal;
    using Slots = std::vector<std::pair<uint64_t, Slot>>;
    Connection(std::weak_ptr<Slots> slots, uint64_t id) : slots_(std::move(slots)), id_(id) {}
    std::weak_ptr<Slots> slots_;
    uint64_t id_ = 0;
  };

  [[nodiscard]] Connection connect(Slot slot) {
    slots_->emplace_back(++lastId_, std::move(slot));
    return Connection(slots_, lastId_);
  }

  // Observers may subscribe or unsubscribe while being told: work on a copy,
  // and skip any slot that was disconnected meanwhile. The list is held here
  // too, so an observer may even destroy the signal's owner.
  void emit() const {
    const auto slots = slots_;
    const auto snapshot = *slots;
    for (const auto& [id, slot] : snapshot)
      if (isConnected(*slots, id)) slot();
  }

 private:
  static bool isConnected(const Connection::Slots& slots, uint64_t id) {
    for (const auto& entry : slots)
      if (entry.first == id) return true;
    return false;
  }

  std::shared_ptr<Connection::Slots> slots_ = std::make_shared<Connection::Slots>();
  uint64_t lastId_ = 0;
};

// Gives a published property a new value and notifies its observers, unless
// the value is the one it has.
template <class T>
void assign(T& field, T value, const Signal& signal) {
  if (field == value) return;
  field = std::move(value);
  signal.emit();
}

}  // namespace varkoon
