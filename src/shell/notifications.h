#pragma once
// Desktop notifications.
#include <functional>
#include <string>

#include "shell/result.h"

namespace norv::shell {

struct Notification {
  std::string title;
  std::string body;
  std::string icon;   // handed to the notification service unchanged
  bool sound = true;  // false: the notification makes no sound
};

// The App's notification facility.
class Notifications {
 public:
  virtual ~Notifications() = default;
  // Shows a desktop notification; `done` runs later on the event-loop thread
  // with the outcome.
  virtual void notify(const Notification& notification, std::function<void(Status)> done) = 0;
};

}  // namespace norv::shell
