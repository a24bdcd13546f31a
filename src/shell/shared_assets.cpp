/*
 * Serves decoded asset bytes by key from three tables. live_ sees, through weak pointers, the
 * bytes that any holder still has. waiting_ queues callers behind one offloaded decode per key.
 * kept_ holds small, recently used entries in memory up to a byte budget.
 */
#include "shell/shared_assets.h"

#include "assets/assets.h"

namespace norv::shell {

SharedAssets::SharedAssets(std::shared_ptr<const AssetProvider> assets, Offload offload, std::size_t keep_budget,
                           std::size_t keep_entry_limit)
    : assets_(std::move(assets)),
      offload_(std::move(offload)),
      keep_budget_(keep_budget),
      keep_entry_limit_(keep_entry_limit) {}

void SharedAssets::get(const std::string& key, std::function<void(Bytes)> done) {
  // Bytes someone still holds are handed out at once and moved to the front of kept_; an expired
  // entry is dropped so that the key is decoded anew.
  if (auto it = live_.find(key); it != live_.end()) {
    if (Bytes bytes = it->second.lock()) {
      keep(key, bytes);
      done(std::move(bytes));
      return;
    }
    live_.erase(it);
  }
  auto [waiting, first] = waiting_.try_emplace(key);
  waiting->second.push_back(std::move(done));
  // Only the first caller for a key starts a decode; the rest wait for its result, which may be
  // null.
  if (!first) return;  // its decode is under way
  offload_(
      [assets = assets_, key]() -> Bytes {
        auto bytes = assets ? assets->get(key) : std::nullopt;
        return bytes ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)) : nullptr;
      },
      [this, key](Bytes bytes) {
        // The key leaves waiting_ before any callback runs, so a callback asking for it again
        // starts a fresh lookup.
        auto callbacks = std::move(waiting_[key]);
        waiting_.erase(key);
        if (bytes) {
          live_[key] = bytes;
          keep(key, bytes);
        }
        for (auto& callback : callbacks) callback(bytes);
      });
}

void SharedAssets::keep(const std::string& key, const Bytes& bytes) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->first != key) continue;
    kept_.splice(kept_.begin(), kept_, it);
    return;
  }
  if (bytes->size() > keep_entry_limit_) return;  // shared while in use, never kept
  kept_.emplace_front(key, bytes);
  kept_bytes_ += bytes->size();
  // With a budget of 100, entries of 60 then 50 make 110, so the older 60 at the back goes.
  while (kept_bytes_ > keep_budget_ && !kept_.empty()) {
    kept_bytes_ -= kept_.back().second->size();
    kept_.pop_back();
  }
}

}  // namespace norv::shell
