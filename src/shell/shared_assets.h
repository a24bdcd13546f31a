#pragma once
// Decoded asset entries, shared by every response that serves them: an entry
// is decoded once while any response still holds its bytes, and small
// entries stay decoded for later requests within a fixed budget. So the
// memory that asset responses take is bounded by the table, however many
// requests a page makes. Used on the event-loop thread only.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norv {
class AssetProvider;
}

namespace norv::shell {

class SharedAssets {
 public:
  using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
  // Runs `work` off the event-loop thread, then `done` with its result on it.
  using Offload = std::function<void(std::function<Bytes()> work, std::function<void(Bytes)> done)>;

  SharedAssets(std::shared_ptr<const AssetProvider> assets, Offload offload, std::size_t keep_budget,
               std::size_t keep_entry_limit);

  // Gives the entry's decoded bytes to `done` (null when the key is absent or
  // does not decode): at once when they are at hand, else once the one decode
  // of that entry has finished.
  void get(const std::string& key, std::function<void(Bytes)> done);

 private:
  void keep(const std::string& key, const Bytes& bytes);

  std::shared_ptr<const AssetProvider> assets_;
  Offload offload_;
  std::size_t keep_budget_, keep_entry_limit_, kept_bytes_ = 0;
  std::map<std::string, std::weak_ptr<const std::vector<std::uint8_t>>> live_;
  std::map<std::string, std::vector<std::function<void(Bytes)>>> waiting_;
  std::list<std::pair<std::string, Bytes>> kept_;  // most recently used first
};

}  // namespace norv::shell
