#pragma once
// The typed state store: one shared value per type, for the state that
// handlers and commands share across threads.
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace norv::shell {

// A value, once put in, stays for the life of the App.
class StateStore {
 public:
  // Puts the value in; false (and the first value kept) when one of its type is there.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }
  // The value of type T, or null when none was put in.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace norv::shell
